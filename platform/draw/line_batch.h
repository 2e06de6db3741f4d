// Many lines of one colour drawn at once, by two threads when there are
// enough of them to pay for the hand-over.
//
// Lines of one colour commute: whichever draws first, the image ends up with
// the colour on every pixel that any of them chose. So a batch may be split
// in any way and its parts drawn at the same time, and the pixels are the
// same as when the lines are drawn one after another.
#pragma once

#ifndef PLATFORM_INTERNALS
#error "internal to the desktop layer: include its public calls from platform/include/platform"
#endif

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

// Where the lines go; the same meaning as the arguments of rasterLine.
struct RasterTarget {
  std::uint32_t* bits;
  int width;
  int height;
  std::ptrdiff_t stride;
};

// Draws `lines` lines with rasterLine, line i from ends[2i] to ends[2i + 1],
// all in `pixel`. Returns when every line is drawn.
void drawLineBatch(const RasterTarget& target, const POINTL* ends, std::size_t lines, std::uint32_t pixel);
