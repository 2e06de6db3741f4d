// Lines drawn one after another into one image, with the pixels of
// rasterLine, skipping the work that cannot change a pixel.
//
// A picture of many lines sets most pixels many times over, nearly always
// to the colour they already have. The image is cut into square tiles, and
// for each tile it is known how many of its pixels have the colour being
// drawn; a line is walked in stretches as long as a tile's side along its
// major axis (aligned with the tiles), and a stretch whose every tile is
// full of the colour is stepped over without touching the image. Once the
// picture is dense, nearly every line lies wholly in full tiles; running
// sums over the full tiles answer that for a line's whole bounding box at
// once, so such a line costs a few compares and four reads.
#pragma once

#ifndef PLATFORM_INTERNALS
#error "internal to the desktop layer: include its public calls from platform/include/platform"
#endif

#include <cstddef>
#include <cstdint>
#include <vector>

#include "draw/line_raster.h"
#include "platform/types.h"

// Where an image's pixels lie: `bits` points at the top row, and rows are
// `stride` pixels apart.
struct PixelRows {
  std::uint32_t* bits;
  std::ptrdiff_t stride;
};

class SkippingRaster {
 public:
  // Larger tiles take more lines to fill, smaller ones more checks per
  // line; for lines of about a hundred pixels in a pane of a few hundred
  // this side skips the most work.
  static constexpr int kTileSide = 16;

  // For an image of width x height pixels (either may be 0: nothing is
  // drawn then).
  SkippingRaster(int width, int height);
  // Draws only the rows bottom to top - 1 of the image, both multiples of
  // kTileSide or the image's edges: rasters of different bands share no
  // tile, so they can draw into one image at the same time.
  SkippingRaster(int width, int height, int bottom, int top);

  // The image was written by other means than drawLine: what was known of
  // its pixels no longer holds.
  void forget();

  // Sets the pixels that rasterLine sets for the same line, in the image
  // whose PixelRows rowsOf() gives. Most lines of a dense picture change
  // nothing and are found so without the image, so rowsOf is called only
  // for a line that may change a pixel: reaching an image's pixels can cost
  // more than such a line. Between calls the image must change only through
  // drawLine, or forget() be called.
  template <typename RowsOf>
  void drawLine(POINTL from, POINTL to, std::uint32_t pixel, RowsOf rowsOf) {
    LineSteps line;
    if (mayChangePixels(from, to, pixel, &line)) walk(rowsOf(), line);
  }

 private:
  class Walk;

  // Takes up the line's colour and clips the line into *line; false when
  // the line has no step inside the image or lies wholly in full tiles.
  bool mayChangePixels(POINTL from, POINTL to, std::uint32_t pixel, LineSteps* line);

  // Sets the pixels of a line that mayChangePixels let through.
  void walk(PixelRows rows, const LineSteps& line);

  // Inside the image, in the rows drawn or not.
  bool isInside(POINTL point) const {
    return (static_cast<std::uint32_t>(point.x) < static_cast<std::uint32_t>(width_)) &
           (static_cast<std::uint32_t>(point.y) < static_cast<std::uint32_t>(height_));
  }

  // True when every tile of the box with corner pixels (x0, y0) and
  // (x1, y1), both inside the image, is known to be full of the colour.
  bool boxIsFull(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) const;

  // Makes the running sums hold the tiles full now.
  void sumFullTiles();

  // The stamp of a tile whose count is known: the generation above the
  // count of its pixels with the colour (pixels beyond the image's edge
  // count as having it, so every full tile counts kTileSide squared).
  std::uint64_t recount(const std::uint32_t* bits, std::ptrdiff_t stride, std::size_t tile) const;

  int width_;
  int height_;
  int bottom_;  // the rows drawn
  int top_;
  int tilesAcross_;
  std::uint32_t pixel_ = 0;  // the colour the counts are of
  // Bumped whenever the counts stop holding, so that they are dropped all
  // at once and recounted tile by tile when a line next writes there. At
  // one bump per nanosecond it would take years to run out.
  std::uint64_t generation_ = 1;
  std::vector<std::uint64_t> stamps_;  // per tile, rows of tiles from y = 0 up

  // fullBelow_[r * (tilesAcross_ + 1) + c]: how many of the tiles left of
  // column c and below row r were full when the sums were made, in
  // generation summedAt_. Within a generation a tile, once full, stays full
  // (lines only add pixels of the colour), so sums that missed tiles filled
  // since are still true, merely cautious; they are made anew only when some
  // tile has filled since (newlyFull_) and enough lines have been walked to
  // pay for it, so a picture whose tiles fill one by one does not cost a
  // pass over all tiles per line.
  std::vector<std::uint32_t> fullBelow_;
  std::uint64_t summedAt_ = 0;
  bool newlyFull_ = false;
  std::size_t walkedSinceSum_ = 0;
};
