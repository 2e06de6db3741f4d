#include "platform/gpi.h"

BOOL GpiSetColor(HPS hps, LONG color) {
  if (!hps) return FALSE;
  hps->setColor(color);
  return TRUE;
}

BOOL GpiMove(HPS hps, const POINTL* point) {
  if (!hps || !point) return FALSE;
  hps->move(*point);
  return TRUE;
}

LONG GpiLine(HPS hps, const POINTL* point) {
  if (!hps || !point) return GPI_ERROR;
  hps->line(*point);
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
  hps->polyLineDisjoint(count, points);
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
