#include "draw/skipping_raster.h"

#include <algorithm>


namespace {

constexpr int kTileShift = 4;
static_assert(SkippingRaster::kTileSide == 1 << kTileShift);
constexpr std::uint64_t kTilePixels = std::uint64_t{SkippingRaster::kTileSide} * SkippingRaster::kTileSide;
constexpr int kCountBits = 2 * kTileShift + 1;  // room for a count up to kTilePixels

}  // namespace

// Where a line's walk stands: the coordinates of a step's pixel and its
// error, remainder - 2M, in [-2M, 0) (see rasterLine).
struct Cursor {
  std::int64_t m;
  std::int64_t n;
  std::int64_t error;
};

// The walk of one line, stretch by stretch. The state in the loops is kept
// in locals: the compiler cannot keep members in registers across writes to
// the stamps, which may alias them.
class SkippingRaster::Walk {
 public:
  Walk(SkippingRaster& raster, std::uint32_t* bits, std::ptrdiff_t stride, const LineSteps& line, std::uint32_t pixel)
      : raster_(raster), bits_(bits), stride_(stride), pixel_(pixel), line_(line), twoM_(2 * line.major),
        twoN_(2 * line.minor),
        // Rows run top-down in memory while y runs upward.
        majorStep_(line.xMajor ? line.majorSign : -line.majorSign * stride),
        minorStep_(line.xMajor ? -line.minorSign * stride : line.minorSign),
        tilesAlongMajor_(line.xMajor ? 1 : raster.tilesAcross_),
        tilesAlongMinor_(line.xMajor ? raster.tilesAcross_ : 1), full_(raster.generation_ << kCountBits | kTilePixels) {
  }

  void run() {
    Cursor at{line_.majorStart + line_.majorSign * line_.first,
              line_.minorStart + line_.minorSign * line_.atFirst.across, line_.atFirst.remainder - twoM_};
    std::int64_t remaining = line_.last - line_.first + 1;
    // The steps before the first stretch that lines up with the tiles.
    const std::int64_t lead = std::min((line_.majorSign > 0 ? -at.m : at.m + 1) & (kTileSide - 1), remaining);
    if (lead > 0) {
      remaining -= lead;
      partStretch(at, lead, remaining == 0);
    }
    if (remaining >= kTileSide) {
      wholeStretches(at, remaining >> kTileShift);
      remaining &= kTileSide - 1;
    }
    if (remaining > 0) partStretch(at, remaining, true);
  }

 private:
  // Stretches of kTileSide steps from a tile boundary, all inside the
  // image. Where a stretch ends follows from where it starts with an add
  // and a compare.
  void wholeStretches(Cursor& at, std::int64_t count) {
    // A stretch adds 2 * kTileSide * N to the numerator of the minor
    // offset: `whole` times 2M and `rest` more.
    const std::int64_t whole = 2 * kTileSide * line_.minor / twoM_;
    const std::int64_t rest = 2 * kTileSide * line_.minor % twoM_;
    while (count > 0) {
      const std::int64_t skipped = skipFull(at, count, whole, rest);
      count -= skipped;
      if (count == 0) break;
      draw(at, kTileSide);
      --count;
    }
  }

  // Steps over whole stretches as long as their tiles are full, at most
  // `count` of them; returns how many. The choices between moving across
  // and not follow the slope in a pattern that branch prediction guesses
  // badly, so they are made with masks.
  std::int64_t skipFull(Cursor& at, std::int64_t count, std::int64_t whole, std::int64_t rest) const {
    const std::int64_t sn = line_.minorSign, twoN = twoN_;
    const std::uint64_t* const stamps = raster_.stamps_.data();
    const std::uint64_t full = full_;
    const std::ptrdiff_t across = tilesAlongMinor_, nextColumn = line_.majorSign * tilesAlongMajor_;
    std::ptrdiff_t column = (at.m >> kTileShift) * tilesAlongMajor_;
    // The minor coordinate moves by `whole` or one more in a stretch.
    const std::int64_t movedLast = twoN - twoM_;
    ErrorWalk walk{at.error, at.n};
    std::int64_t i = 0;
    for (; i < count; ++i, column += nextColumn) {
      ErrorWalk next = walk;
      next.step(rest, rest - twoM_, sn * whole, sn * (whole + 1));
      // The stretch's last step moved across iff it left an error below
      // 2N - 2M.
      const std::int64_t lastN = next.position - (((next.error - movedLast) >> 63) & sn);
      if (stamps[column + (walk.position >> kTileShift) * across] != full ||
          stamps[column + (lastN >> kTileShift) * across] != full) {
        break;
      }
      walk = next;
    }
    at = {at.m + line_.majorSign * (i << kTileShift), walk.position, walk.error};
    return i;
  }

  // Fewer steps, at an end of the line. Where the stretch ends is known for
  // the line's last step; otherwise the tiles are those of the farthest the
  // minor coordinate can have gone, one per step, held inside the image.
  void partStretch(Cursor& at, std::int64_t steps, bool endsTheLine) {
    const std::int64_t lowN = line_.xMajor ? raster_.bottom_ : 0;
    const std::int64_t highN = (line_.xMajor ? raster_.top_ : raster_.width_) - 1;
    const std::int64_t lastN = endsTheLine
                                   ? line_.minorStart + line_.minorSign * line_.atLast.across
                                   : std::clamp<std::int64_t>(at.n + line_.minorSign * (steps - 1), lowN, highN);
    if (!isFull(tileOf(at.m, at.n)) || !isFull(tileOf(at.m, lastN))) {
      draw(at, steps);
    } else if (!endsTheLine) {
      ErrorWalk walk{at.error, at.n};
      for (std::int64_t i = 0; i < steps; ++i) walk.step(twoN_, twoN_ - twoM_, 0, line_.minorSign);
      at = {at.m + line_.majorSign * steps, walk.position, walk.error};
    }
  }

  // Sets the pixels of `steps` steps, all in the tile column of at.m, and
  // counts those that were of another colour.
  void draw(Cursor& at, std::int64_t steps) {
    const std::int64_t firstRow = at.n >> kTileShift;
    const std::ptrdiff_t firstTile = tileOf(at.m, at.n);
    std::ptrdiff_t offset = (line_.xMajor ? raster_.height_ - 1 - at.n : raster_.height_ - 1 - at.m) * stride_ +
                            (line_.xMajor ? at.m : at.n);
    const std::int64_t sn = line_.minorSign, twoM = twoM_, twoN = twoN_;
    const std::ptrdiff_t straight = majorStep_, minor = minorStep_;
    std::uint32_t* const bits = bits_;
    const std::uint32_t pixel = pixel_;
    std::int64_t n = at.n, error = at.error;
    // A stretch of at most kTileSide steps reaches at most into the next
    // row of tiles across the line.
    std::uint64_t changedInFirst = 0, changedInNext = 0, reachedNext = 0;
    for (std::int64_t i = 0; i < steps; ++i) {
      const std::uint64_t changed = bits[offset] != pixel;
      bits[offset] = pixel;
      const std::uint64_t inNext = (n >> kTileShift) != firstRow;
      changedInNext += changed & inNext;
      changedInFirst += changed & (inNext ^ 1);
      reachedNext |= inNext;
      error += twoN;
      const std::int64_t moves = ~(error >> 63);  // all ones iff error >= 0
      error -= moves & twoM;
      n += moves & sn;
      offset += straight + (moves & minor);
    }
    at = {at.m + line_.majorSign * steps, n, error};
    credit(firstTile, changedInFirst);
    if (reachedNext) credit(firstTile + sn * tilesAlongMinor_, changedInNext);
  }

  // Adds to a tile's count the pixels just turned to the colour; a count
  // from an earlier generation is made anew from the pixels.
  void credit(std::ptrdiff_t tile, std::uint64_t changed) {
    std::uint64_t& stamp = raster_.stamps_[static_cast<std::size_t>(tile)];
    const bool wasFull = stamp == full_;
    if (stamp >> kCountBits == raster_.generation_) {
      stamp += changed;
    } else {
      stamp = raster_.recount(bits_, stride_, static_cast<std::size_t>(tile));
    }
    if (!wasFull && stamp == full_) raster_.newlyFull_ = true;
  }

  bool isFull(std::ptrdiff_t tile) const { return raster_.stamps_[static_cast<std::size_t>(tile)] == full_; }

  std::ptrdiff_t tileOf(std::int64_t m, std::int64_t n) const {
    return (m >> kTileShift) * tilesAlongMajor_ + (n >> kTileShift) * tilesAlongMinor_;
  }

  SkippingRaster& raster_;
  std::uint32_t* const bits_;
  const std::ptrdiff_t stride_;
  const std::uint32_t pixel_;
  const LineSteps& line_;
  const std::int64_t twoM_, twoN_;
  const std::ptrdiff_t majorStep_, minorStep_;
  const std::ptrdiff_t tilesAlongMajor_, tilesAlongMinor_;
  const std::uint64_t full_;  // the stamp of a tile all of the colour
};

SkippingRaster::SkippingRaster(int width, int height) : SkippingRaster(width, height, 0, height) {}

SkippingRaster::SkippingRaster(int width, int height, int bottom, int top)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), bottom_(std::max(bottom, 0)),
      top_(std::min(top, height_)),
      tilesAcross_(static_cast<int>((width_ + kTileSide - 1) >> kTileShift)),
      stamps_(static_cast<std::size_t>(tilesAcross_) *
              static_cast<std::size_t>((height_ + kTileSide - 1) >> kTileShift)),
      fullBelow_((static_cast<std::size_t>(tilesAcross_) + 1) *
                 (static_cast<std::size_t>((height_ + kTileSide - 1) >> kTileShift) + 1)) {}

void SkippingRaster::forget() {
  ++generation_;
  newlyFull_ = false;
}

bool SkippingRaster::mayChangePixels(POINTL from, POINTL to, std::uint32_t pixel, LineSteps* line) {
  if (stamps_.empty()) return false;
  if (pixel != pixel_) {
    forget();
    pixel_ = pixel;
  }
  // A line wholly above or below the rows drawn: the usual case for the
  // raster of one band. Which lines are follows no pattern that branch
  // prediction could learn, so the tests here are made without branches
  // and their result taken once.
  const bool below = std::max(from.y, to.y) < bottom_, above = std::min(from.y, to.y) >= top_;
  if (below | above) return false;
  // Making the sums costs a read of every tile; waiting for a sixteenth as
  // many walked lines keeps that below what the walks themselves cost.
  if (newlyFull_ && walkedSinceSum_ >= stamps_.size() / 16) sumFullTiles();
  const bool summed = summedAt_ == generation_;
  // Most lines of a picture lie inside the image, and such a line lies in
  // the box of its ends: it needs no clipping to be found covered. Its
  // pixels in the rows drawn lie in the part of the box there.
  const bool fromInside = isInside(from), toInside = isInside(to);
  const bool endsInside = fromInside & toInside;
  if (summed && endsInside &&
      boxIsFull(from.x, std::clamp(from.y, bottom_, top_ - 1), to.x, std::clamp(to.y, bottom_, top_ - 1))) {
    return false;
  }
  if (!clipLine({width_, bottom_, top_}, from, to, line)) return false;
  if (summed && !endsInside) {
    // The steps inside the image run from the first to the last, and
    // their minor offsets never go back, so those two steps span the box.
    const std::int64_t m0 = line->majorStart + line->majorSign * line->first;
    const std::int64_t m1 = line->majorStart + line->majorSign * line->last;
    const std::int64_t n0 = line->minorStart + line->minorSign * line->atFirst.across;
    const std::int64_t n1 = line->minorStart + line->minorSign * line->atLast.across;
    if (line->xMajor ? boxIsFull(m0, n0, m1, n1) : boxIsFull(n0, m0, n1, m1)) return false;
  }
  return true;
}

void SkippingRaster::walk(PixelRows rows, const LineSteps& line) {
  if (!rows.bits) return;
  ++walkedSinceSum_;
  Walk(*this, rows.bits, rows.stride, line, pixel_).run();
}


bool SkippingRaster::boxIsFull(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) const {
  const std::size_t left = static_cast<std::size_t>(std::min(x0, x1) >> kTileShift);
  const std::size_t right = static_cast<std::size_t>(std::max(x0, x1) >> kTileShift) + 1;
  const std::size_t bottom = static_cast<std::size_t>(std::min(y0, y1) >> kTileShift);
  const std::size_t top = static_cast<std::size_t>(std::max(y0, y1) >> kTileShift) + 1;
  const std::size_t across = static_cast<std::size_t>(tilesAcross_) + 1;
  const std::uint32_t* const sums = fullBelow_.data();
  const std::uint32_t full = sums[top * across + right] - sums[bottom * across + right] -
                             sums[top * across + left] + sums[bottom * across + left];
  return full == (right - left) * (top - bottom);
}

void SkippingRaster::sumFullTiles() {
  const std::size_t across = static_cast<std::size_t>(tilesAcross_);
  const std::size_t rows = stamps_.size() / across;
  const std::uint64_t full = generation_ << kCountBits | kTilePixels;
  // Row 0 and column 0 of the sums stay zero: nothing lies below or left.
  for (std::size_t row = 0; row < rows; ++row) {
    const std::uint32_t* below = &fullBelow_[row * (across + 1)];
    std::uint32_t* sums = &fullBelow_[(row + 1) * (across + 1)];
    std::uint32_t inRow = 0;
    for (std::size_t column = 0; column < across; ++column) {
      inRow += stamps_[row * across + column] == full;
      sums[column + 1] = below[column + 1] + inRow;
    }
  }
  summedAt_ = generation_;
  newlyFull_ = false;
  walkedSinceSum_ = 0;
}

std::uint64_t SkippingRaster::recount(const std::uint32_t* bits, std::ptrdiff_t stride, std::size_t tile) const {
  const std::int64_t left = static_cast<std::int64_t>(tile % static_cast<std::size_t>(tilesAcross_)) << kTileShift;
  const std::int64_t bottom = static_cast<std::int64_t>(tile / static_cast<std::size_t>(tilesAcross_)) << kTileShift;
  const std::int64_t right = std::min<std::int64_t>(left + kTileSide, width_);
  const std::int64_t top = std::min<std::int64_t>(bottom + kTileSide, height_);
  std::uint64_t count = kTilePixels - static_cast<std::uint64_t>((right - left) * (top - bottom));
  for (std::int64_t y = bottom; y < top; ++y) {
    const std::uint32_t* row = bits + (height_ - 1 - y) * stride;
    for (std::int64_t x = left; x < right; ++x) count += row[x] == pixel_;
  }
  return generation_ << kCountBits | count;
}
