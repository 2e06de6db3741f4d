// Presentation spaces: where the drawing calls of the model and the editor go.
//
// A presentation space keeps a current colour and a current position.
// GpiMove sets the position; GpiLine draws from it to a new point, which then
// becomes the current position. The interface has no Qt in it: the window
// layer supplies a presentation space that paints into a window's backing
// image, and tests supply a recording one (platform/testing/recording_ps.h).
#pragma once

#include <cstdint>

#include "platform/types.h"

// Colour indexes of the fixed drawing colour table.
constexpr LONG CLR_WHITE = -2;
constexpr LONG CLR_BLACK = -1;
constexpr LONG CLR_BACKGROUND = 0;
constexpr LONG CLR_BLUE = 1;
constexpr LONG CLR_RED = 2;
constexpr LONG CLR_PINK = 3;
constexpr LONG CLR_GREEN = 4;
constexpr LONG CLR_CYAN = 5;
constexpr LONG CLR_YELLOW = 6;
constexpr LONG CLR_NEUTRAL = 7;
constexpr LONG CLR_DARKGRAY = 8;
constexpr LONG CLR_DARKBLUE = 9;
constexpr LONG CLR_DARKRED = 10;
constexpr LONG CLR_DARKPINK = 11;
constexpr LONG CLR_DARKGREEN = 12;
constexpr LONG CLR_DARKCYAN = 13;
constexpr LONG CLR_BROWN = 14;
constexpr LONG CLR_PALEGRAY = 15;

// The fixed colour table behind the indexes: CLR_WHITE, CLR_BLACK and 0 to
// 15. Gives 0xRRGGBB, or false (leaving *rgb alone) for any other index.
bool rgbOfColorIndex(LONG index, std::uint32_t* rgb);

// Results of GpiLine.
constexpr LONG GPI_ERROR = 0;
constexpr LONG GPI_OK = 1;

// A fixed-point number: 16 bits of whole number, 16 of fraction.
using FIXED = LONG;
constexpr FIXED MAKEFIXED(SHORT whole, USHORT fraction) {
  return static_cast<FIXED>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(whole)) << 16) | fraction);
}

// The model transform of a presentation space: a point (x, y) is drawn at
// (x fxM11 + y fxM21 + lM31, x fxM12 + y fxM22 + lM32), rounded to the
// nearest pixel. lM13, lM23 and lM33 must be 0, 0 and 1.
struct MATRIXLF {
  FIXED fxM11;
  FIXED fxM12;
  LONG lM13;
  FIXED fxM21;
  FIXED fxM22;
  LONG lM23;
  LONG lM31;
  LONG lM32;
  LONG lM33;
};

constexpr LONG TRANSFORM_REPLACE = 0;

class PresentationSpace {
 public:
  virtual ~PresentationSpace() = default;
  virtual void setColor(LONG color) = 0;
  virtual void move(POINTL point) = 0;
  virtual void line(POINTL point) = 0;
  // Lines from points[0] to points[1], points[2] to points[3] and so on,
  // count / 2 of them in one colour, ending at points[count - 1]. Moves and
  // lines one pair after another unless a presentation space has a faster
  // way to the same result.
  virtual void polyLineDisjoint(LONG count, const POINTL* points);

  // The model transform, which GpiMove, GpiLine and GpiPolyLineDisjoint
  // apply before a point reaches the calls above. Starts as the identity.
  MATRIXLF transform{MAKEFIXED(1, 0), 0, 0, 0, MAKEFIXED(1, 0), 0, 0, 0, 1};
  // Device pixels per window pixel, applied after the model transform: a
  // window keeps the coordinates of its size on the desktop while a screen
  // of a higher pixel density gets lines one of its own pixels wide. Set
  // by the presentation space (1 unless it draws for such a screen).
  double deviceScale = 1.0;
};

using HPS = PresentationSpace*;

BOOL GpiSetColor(HPS hps, LONG color);
BOOL GpiMove(HPS hps, const POINTL* point);
LONG GpiLine(HPS hps, const POINTL* point);
// Draws count / 2 separate lines, each between a pair of points, and leaves
// the current position at the last point (an odd last point is only moved
// to). GPI_ERROR for a negative count, or no points with a positive count.
LONG GpiPolyLineDisjoint(HPS hps, LONG count, const POINTL* points);
// Sets the model transform (count 9: the whole matrix; options
// TRANSFORM_REPLACE). FALSE, changing nothing, for any other count or
// options or a matrix whose last column is not (0, 0, 1).
BOOL GpiSetModelTransformMatrix(HPS hps, LONG count, const MATRIXLF* matrix, LONG options);
// The point as the model transform and the device scale draw it, in device
// pixels, rounded once.
POINTL GpiTransformedPoint(HPS hps, POINTL point);
