#include "draw/line_raster.h"

#include <algorithm>

namespace {

using Wide = __int128;  // products of two 33-bit extents

// Smallest integer >= a / b, for b > 0.
Wide ceilDiv(Wide a, Wide b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

}  // namespace

void rasterLine(std::uint32_t* bits, int width, int height, std::ptrdiff_t stride, POINTL from, POINTL to,
                std::uint32_t pixel) {
  if (!bits || width <= 0 || height <= 0) return;
  const std::int64_t x0 = from.x, y0 = from.y, x1 = to.x, y1 = to.y;
  const std::int64_t adx = x1 >= x0 ? x1 - x0 : x0 - x1;
  const std::int64_t ady = y1 >= y0 ? y1 - y0 : y0 - y1;
  const int sx = x1 >= x0 ? 1 : -1;
  const int sy = y1 >= y0 ? 1 : -1;

  // Major axis m, minor axis n; extents M >= N; limits of the image along
  // each.
  const bool xMajor = adx >= ady;
  const std::int64_t m0 = xMajor ? x0 : y0, n0 = xMajor ? y0 : x0;
  const std::int64_t M = xMajor ? adx : ady, N = xMajor ? ady : adx;
  const int sm = xMajor ? sx : sy, sn = xMajor ? sy : sx;
  const std::int64_t limitM = xMajor ? width : height, limitN = xMajor ? height : width;

  Wide first = 0, last = M;
  std::int64_t k = 0, remainder = M;  // at step 0: offset 0, remainder M
  const bool inside = x0 >= 0 && x0 < width && x1 >= 0 && x1 < width && y0 >= 0 && y0 < height && y1 >= 0 &&
                      y1 < height;
  if (!inside) {
    // Steps whose major coordinate lies inside.
    if (sm > 0) {
      first = std::max<Wide>(first, -m0);
      last = std::min<Wide>(last, limitM - 1 - m0);
    } else {
      first = std::max<Wide>(first, m0 - (limitM - 1));
      last = std::min<Wide>(last, m0);
    }
    // Minor offsets k (0 <= k <= N) that lie inside, then the steps that
    // give them: k(i) = floor((2iN + M) / 2M) never decreases.
    const Wide kLow = sn > 0 ? -n0 : n0 - (limitN - 1);
    const Wide kHigh = sn > 0 ? limitN - 1 - n0 : n0;
    if (kHigh < 0 || kLow > N) return;
    if (kLow > 0) first = std::max(first, ceilDiv(Wide{2} * M * kLow - M, Wide{2} * N));
    if (kHigh < N) last = std::min(last, ceilDiv(Wide{2} * M * (kHigh + 1) - M, Wide{2} * N) - 1);
    if (first > last) return;
    // Where step `first` lands, and the remainder of its minor offset.
    if (M > 0) {
      const Wide numerator = Wide{2} * first * N + M;
      k = static_cast<std::int64_t>(numerator / (Wide{2} * M));
      remainder = static_cast<std::int64_t>(numerator % (Wide{2} * M));
    }
  }
  const std::int64_t twoM = 2 * M, twoN = 2 * N;
  const std::int64_t i0 = static_cast<std::int64_t>(first);
  const std::int64_t x = xMajor ? m0 + sm * i0 : n0 + sn * k;
  const std::int64_t y = xMajor ? n0 + sn * k : m0 + sm * i0;

  // Rows run top-down in memory while y runs upward. The position is kept
  // as an offset from `bits`, which may step past the image after the last
  // pixel without ever being used there.
  std::ptrdiff_t offset = (height - 1 - y) * stride + x;
  const std::ptrdiff_t stepX = sx, stepY = -sy * stride;
  const std::ptrdiff_t majorStep = xMajor ? stepX : stepY;
  const std::ptrdiff_t minorStep = xMajor ? stepY : stepX;
  std::int64_t count = static_cast<std::int64_t>(last - first) + 1;
  if (N == 0) {
    // Horizontal and vertical lines need no error term.
    for (; count > 0; --count, offset += majorStep) bits[offset] = pixel;
    return;
  }
  for (; count > 0; --count) {
    bits[offset] = pixel;
    offset += majorStep;
    remainder += twoN;
    if (remainder >= twoM) {
      remainder -= twoM;
      offset += minorStep;
    }
  }
}
