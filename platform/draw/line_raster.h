// Straight lines into 32-bit pixels, clipped to the image.
//
// QPainter's raster engine is too slow for pictures of many thousands of
// lines, so lines are set pixel by pixel. The pixels chosen are those of the
// whole, unclipped line: with the longer axis the major one, step i from the
// start (0 <= i <= M, M the major extent) sets the pixel whose minor offset
// is round(i * N / M) (N the minor extent, halves rounded up). Clipping only
// selects the steps that fall inside the image, so a line looks the same
// whether or not it reaches past the edge, and coordinates far outside cost
// nothing.
#pragma once

#ifndef PLATFORM_INTERNALS
#error "internal to the desktop layer: include its public calls from platform/include/platform"
#endif

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

// Sets the pixels of the line from `from` to `to` (both ends included; a
// line of zero length is its one pixel) to `pixel`. Coordinates are window
// coordinates: (0, 0) is the lower-left pixel and y grows upward. `bits`
// points at the top row; `stride` is the distance between rows in pixels.
void rasterLine(std::uint32_t* bits, int width, int height, std::ptrdiff_t stride, POINTL from, POINTL to,
                std::uint32_t pixel);
