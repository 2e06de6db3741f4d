#include "platform/gpi.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

bool isIdentity(const MATRIXLF& m) {
  return m.fxM11 == MAKEFIXED(1, 0) && m.fxM22 == MAKEFIXED(1, 0) && m.fxM12 == 0 && m.fxM21 == 0 && m.lM31 == 0 &&
         m.lM32 == 0;
}

// Half away from zero, as lround rounds, without a call into the maths
// library for each point of a large drawing; positions beyond LONG's range
// stay at its ends.
LONG nearest(double value) {
  const double rounded = value < 0 ? value - 0.5 : value + 0.5;
  if (!(rounded > -2147483649.0)) return std::numeric_limits<LONG>::min();  // NaN too
  if (rounded >= 2147483648.0) return std::numeric_limits<LONG>::max();
  return static_cast<LONG>(rounded);
}

bool drawsAsGiven(HPS hps) { return isIdentity(hps->transform) && hps->deviceScale == 1.0; }

}  // namespace

POINTL GpiTransformedPoint(HPS hps, POINTL p) {
  if (!hps || drawsAsGiven(hps)) return p;
  const MATRIXLF& m = hps->transform;
  constexpr double kOne = 65536.0;
  const double x = p.x, y = p.y, scale = hps->deviceScale;
  // Scaled before rounding, so that a denser screen shows the positions
  // the model transform puts between window pixels.
  return {nearest(((x * m.fxM11 + y * m.fxM21) / kOne + m.lM31) * scale),
          nearest(((x * m.fxM12 + y * m.fxM22) / kOne + m.lM32) * scale)};
}

BOOL GpiSetModelTransformMatrix(HPS hps, LONG count, const MATRIXLF* matrix, LONG options) {
  if (!hps || !matrix || count != 9 || options != TRANSFORM_REPLACE || matrix->lM13 != 0 || matrix->lM23 != 0 ||
      matrix->lM33 != 1)
    return FALSE;
  hps->transform = *matrix;
  return TRUE;
}

BOOL GpiSetColor(HPS hps, LONG color) {
  if (!hps) return FALSE;
  hps->setColor(color);
  return TRUE;
}

BOOL GpiMove(HPS hps, const POINTL* point) {
  if (!hps || !point) return FALSE;
  hps->move(GpiTransformedPoint(hps, *point));
  return TRUE;
}

LONG GpiLine(HPS hps, const POINTL* point) {
  if (!hps || !point) return GPI_ERROR;
  hps->line(GpiTransformedPoint(hps, *point));
  return GPI_OK;
}

void PresentationSpace::polyLineDisjoint(LONG count, const POINTL* points) {
  for (LONG i = 0; i + 1 < count; i += 2) {
    move(points[i]);
    line(points[i + 1]);
  }
  if (count % 2) move(points[count - 1]);
}

LONG GpiPolyLineDisjoint(HPS hps, LONG count, const POINTL* points) {
  if (!hps || count < 0 || (count > 0 && !points)) return GPI_ERROR;
  if (drawsAsGiven(hps)) {
    hps->polyLineDisjoint(count, points);
    return GPI_OK;
  }
  // The whole batch at once, so that a presentation space that draws a
  // large batch in bands still gets it whole.
  thread_local std::vector<POINTL> moved;
  moved.resize(static_cast<std::size_t>(count));
  for (LONG i = 0; i < count; ++i) moved[static_cast<std::size_t>(i)] = GpiTransformedPoint(hps, points[i]);
  hps->polyLineDisjoint(count, moved.data());
  return GPI_OK;
}

bool rgbOfColorIndex(LONG index, std::uint32_t* rgb) {
  // Indexes 0 to 15 in order; CLR_BACKGROUND is the usual window
  // background, CLR_NEUTRAL the usual foreground.
  static constexpr std::uint32_t kTable[16] = {
      0xFFFFFF,  // CLR_BACKGROUND
      0x0000FF,  // CLR_BLUE
      0xFF0000,  // CLR_RED
      0xFF00FF,  // CLR_PINK
      0x00FF00,  // CLR_GREEN
      0x00FFFF,  // CLR_CYAN
      0xFFFF00,  // CLR_YELLOW
      0x000000,  // CLR_NEUTRAL
      0x808080,  // CLR_DARKGRAY
      0x000080,  // CLR_DARKBLUE
      0x800000,  // CLR_DARKRED
      0x800080,  // CLR_DARKPINK
      0x008000,  // CLR_DARKGREEN
      0x008080,  // CLR_DARKCYAN
      0x808000,  // CLR_BROWN
      0xCCCCCC,  // CLR_PALEGRAY
  };
  if (index == CLR_WHITE) {
    *rgb = 0xFFFFFF;
  } else if (index == CLR_BLACK) {
    *rgb = 0x000000;
  } else if (index >= 0 && index < 16) {
    *rgb = kTable[index];
  } else {
    return false;
  }
  return true;
}
