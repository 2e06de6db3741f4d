#include "draw/line_raster.h"

#include <algorithm>
#include <atomic>

namespace {

using Wide = __int128;  // products of two 33-bit extents

// Smallest integer >= a / b, for b > 0.
Wide ceilDiv(Wide a, Wide b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

// Lines of one colour may be drawn by several threads at once, and crossing
// lines set the same pixel to the same value; relaxed atomic stores make
// that well defined and are plain stores on the machines we build for.
void store(std::uint32_t* bits, std::ptrdiff_t offset, std::uint32_t pixel) {
  std::atomic_ref<std::uint32_t>(bits[offset]).store(pixel, std::memory_order_relaxed);
}

// One walk along a line: the error term, below zero between steps, and the
// position in the image.
struct Walk {
  std::int64_t error;
  std::ptrdiff_t offset;

  // Adds twoN to the error; when that reaches zero the walk also moves
  // along the minor axis and the error drops by 2M (carryError = 2N - 2M).
  // Which of the two happens follows the slope in a pattern that branch
  // prediction guesses badly, and a missed guess costs more than a pixel,
  // so both outcomes are computed and one is picked with conditional moves.
  void step(std::int64_t twoN, std::int64_t carryError, std::ptrdiff_t straightStep, std::ptrdiff_t diagonalStep) {
    std::int64_t next = error + twoN;
    const std::int64_t carried = error + carryError;
    std::ptrdiff_t move = straightStep;
#if defined(__x86_64__)
    // Compilers turn the plain form below into a branch here.
    asm("test %[next], %[next]\n\t"
        "cmovns %[carried], %[next]\n\t"
        "cmovns %[diagonal], %[move]"
        : [next] "+r"(next), [move] "+r"(move)
        : [carried] "r"(carried), [diagonal] "r"(diagonalStep)
        : "cc");
#else
    if (next >= 0) {
      next = carried;
      move = diagonalStep;
    }
#endif
    error = next;
    offset += move;
  }
};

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
  const std::int64_t i1 = static_cast<std::int64_t>(last);

  // Rows run top-down in memory while y runs upward.
  const std::ptrdiff_t stepX = sx, stepY = -sy * stride;
  const std::ptrdiff_t majorStep = xMajor ? stepX : stepY;
  const std::ptrdiff_t minorStep = xMajor ? stepY : stepX;
  auto offsetOf = [&](std::int64_t i, std::int64_t offsetK) -> std::ptrdiff_t {
    const std::int64_t x = xMajor ? m0 + sm * i : n0 + sn * offsetK;
    const std::int64_t y = xMajor ? n0 + sn * offsetK : m0 + sm * i;
    return (height - 1 - y) * stride + x;
  };
  std::int64_t count = i1 - i0 + 1;
  if (N == 0) {
    // Horizontal and vertical lines need no error term.
    for (std::ptrdiff_t offset = offsetOf(i0, 0); count > 0; --count, offset += majorStep) store(bits, offset, pixel);
    return;
  }

  // Where the last step lands: the far end itself for a line inside the
  // image (offset N, remainder M), else found as for the first step.
  std::int64_t kLast = N, remainderLast = M;
  if (!inside) {
    const Wide numerator = Wide{2} * last * N + M;
    kLast = static_cast<std::int64_t>(numerator / (Wide{2} * M));
    remainderLast = static_cast<std::int64_t>(numerator % (Wide{2} * M));
  }

  // Two walks, one forward from the first step and one backward from the
  // last, meet in the middle. Each step of a walk depends on the step before
  // it; two independent walks keep the processor twice as busy.
  //
  // The forward walk's error is remainder - 2M, in [-2M, 0): adding 2N
  // reaches 0 exactly when the minor offset grows. Going back, the offset
  // shrinks when remainder - 2N < 0; with error -remainder - 1, again in
  // [-2M, 0), that is once more "error + 2N >= 0", so both walks take the
  // same step with opposite moves.
  const std::int64_t carryError = twoN - twoM;
  Walk forward{remainder - twoM, offsetOf(i0, k)};
  Walk backward{-remainderLast - 1, offsetOf(i1, kLast)};
  const std::ptrdiff_t diagonalStep = majorStep + minorStep;
  for (std::int64_t pairs = count / 2; pairs > 0; --pairs) {
    store(bits, forward.offset, pixel);
    store(bits, backward.offset, pixel);
    forward.step(twoN, carryError, majorStep, diagonalStep);
    backward.step(twoN, carryError, -majorStep, -diagonalStep);
  }
  // An odd count leaves the middle step, where the forward walk now stands.
  if (count % 2) store(bits, forward.offset, pixel);
}
