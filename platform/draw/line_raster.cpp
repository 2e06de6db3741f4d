#include "draw/line_raster.h"

#include <algorithm>

namespace {

using Wide = __int128;  // products of two 33-bit extents

// Smallest integer >= a / b, for b > 0.
template <typename Int>
Int ceilDiv(Int a, Int b) {
  return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

// Where step i lands, for 0 <= i <= M and M > 0.
template <typename Int>
StepPosition positionOfStep(Int i, std::int64_t M, std::int64_t N) {
  const Int numerator = Int{2} * i * N + M;
  return {static_cast<std::int64_t>(numerator / (Int{2} * M)), static_cast<std::int64_t>(numerator % (Int{2} * M))};
}

// The steps inside: those whose major coordinate lies from lowM to highM
// and whose minor one from lowN to highN. Int holds 2 M N and more.
template <typename Int>
bool clipSteps(std::int64_t lowM, std::int64_t highM, std::int64_t lowN, std::int64_t highN, LineSteps* steps) {
  const std::int64_t m0 = steps->majorStart, n0 = steps->minorStart, M = steps->major, N = steps->minor;
  Int first = 0, last = M;
  // Steps whose major coordinate lies inside.
  if (steps->majorSign > 0) {
    first = std::max<Int>(first, lowM - m0);
    last = std::min<Int>(last, highM - m0);
  } else {
    first = std::max<Int>(first, m0 - highM);
    last = std::min<Int>(last, m0 - lowM);
  }
  // Minor offsets k (0 <= k <= N) that lie inside, then the steps that
  // give them: k(i) = floor((2iN + M) / 2M) never decreases.
  const Int kLow = steps->minorSign > 0 ? lowN - n0 : n0 - highN;
  const Int kHigh = steps->minorSign > 0 ? highN - n0 : n0 - lowN;
  if (kHigh < 0 || kLow > N) return false;
  if (kLow > 0) first = std::max(first, ceilDiv<Int>(Int{2} * M * kLow - M, Int{2} * N));
  if (kHigh < N) last = std::min(last, ceilDiv<Int>(Int{2} * M * (kHigh + 1) - M, Int{2} * N) - 1);
  if (first > last) return false;
  steps->first = static_cast<std::int64_t>(first);
  steps->last = static_cast<std::int64_t>(last);
  if (M > 0) {
    steps->atFirst = positionOfStep<Int>(first, M, N);
    steps->atLast = positionOfStep<Int>(last, M, N);
  }
  return true;
}

}  // namespace

bool clipLine(ClipArea area, POINTL from, POINTL to, LineSteps* steps) {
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
  *steps = {xMajor, sm, sn, m0, n0, M, N, 0, M, {0, M}, {N, M}};
  const bool inside = x0 >= 0 && x0 < area.width && x1 >= 0 && x1 < area.width && y0 >= area.bottom &&
                      y0 < area.top && y1 >= area.bottom && y1 < area.top;
  // A line inside the image needs no division: all its steps are drawn,
  // and the last lands on the far end itself.
  if (inside) return true;

  // The first and last coordinates inside, along each axis.
  const std::int64_t lowM = xMajor ? 0 : area.bottom, highM = xMajor ? area.width - 1 : area.top - 1;
  const std::int64_t lowN = xMajor ? area.bottom : 0, highN = xMajor ? area.top - 1 : area.width - 1;
  // The products are of M and of minor offsets up to N; for lines shorter
  // than 2^28, as those in and around a window are, they fit 64 bits,
  // whose division costs a fraction of the 128-bit one.
  if (M < (std::int64_t{1} << 28)) return clipSteps<std::int64_t>(lowM, highM, lowN, highN, steps);
  return clipSteps<Wide>(lowM, highM, lowN, highN, steps);
}

void rasterLine(std::uint32_t* bits, int width, int height, std::ptrdiff_t stride, POINTL from, POINTL to,
                std::uint32_t pixel) {
  LineSteps line;
  if (!bits || width <= 0 || height <= 0 || !clipLine({width, 0, height}, from, to, &line)) return;
  const bool xMajor = line.xMajor;
  const std::int64_t m0 = line.majorStart, n0 = line.minorStart, M = line.major, N = line.minor;
  const int sm = line.majorSign, sn = line.minorSign;
  const int sx = xMajor ? sm : sn, sy = xMajor ? sn : sm;
  const std::int64_t twoM = 2 * M, twoN = 2 * N;
  const std::int64_t i0 = line.first, i1 = line.last;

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
    for (std::ptrdiff_t offset = offsetOf(i0, 0); count > 0; --count, offset += majorStep) bits[offset] = pixel;
    return;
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
  ErrorWalk forward{line.atFirst.remainder - twoM, offsetOf(i0, line.atFirst.across)};
  ErrorWalk backward{-line.atLast.remainder - 1, offsetOf(i1, line.atLast.across)};
  const std::ptrdiff_t diagonalStep = majorStep + minorStep;
  for (std::int64_t pairs = count / 2; pairs > 0; --pairs) {
    bits[forward.position] = pixel;
    bits[backward.position] = pixel;
    forward.step(twoN, carryError, majorStep, diagonalStep);
    backward.step(twoN, carryError, -majorStep, -diagonalStep);
  }
  // An odd count leaves the middle step, where the forward walk now stands.
  if (count % 2) bits[forward.position] = pixel;
}
