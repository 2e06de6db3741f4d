// The line rasteriser against a plain reference: every step of the whole
// line, kept when it falls inside the image.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "draw/line_raster.h"

namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 30;

using Pixels = std::set<std::pair<int, int>>;  // (x, y), y upward

Pixels drawn(POINTL from, POINTL to) {
  std::vector<std::uint32_t> bits(kWidth * kHeight, 0);
  rasterLine(bits.data(), kWidth, kHeight, kWidth, from, to, 1);
  Pixels pixels;
  for (int row = 0; row < kHeight; ++row) {
    for (int x = 0; x < kWidth; ++x) {
      if (bits[static_cast<std::size_t>(row * kWidth + x)]) pixels.insert({x, kHeight - 1 - row});
    }
  }
  return pixels;
}

// Step i of the line sets the pixel whose minor offset is i * N / M
// rounded half up.
Pixels reference(POINTL from, POINTL to) {
  const long long dx = to.x - from.x, dy = to.y - from.y;
  const long long adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const long long major = std::max(adx, ady), minor = std::min(adx, ady);
  Pixels pixels;
  for (long long i = 0; i <= major; ++i) {
    const long long k = major == 0 ? 0 : (2 * i * minor + major) / (2 * major);
    const long long x = from.x + (adx >= ady ? (dx < 0 ? -i : i) : (dx < 0 ? -k : k));
    const long long y = from.y + (adx >= ady ? (dy < 0 ? -k : k) : (dy < 0 ? -i : i));
    if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) pixels.insert({static_cast<int>(x), static_cast<int>(y)});
  }
  return pixels;
}

// The same rule for lines of any length: only the steps whose major
// coordinate falls inside the image are looked at, and each step's minor
// offset is computed on its own, wide enough for any 32-bit end points.
Pixels referenceOfAnyLength(POINTL from, POINTL to) {
  using Wide = __int128;
  const Wide dx = Wide{to.x} - from.x, dy = Wide{to.y} - from.y;
  const Wide adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const bool xMajor = adx >= ady;
  const Wide major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
  const Wide majorStart = xMajor ? from.x : from.y, minorStart = xMajor ? from.y : from.x;
  const int majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1, minorSign = (xMajor ? dy : dx) < 0 ? -1 : 1;
  Pixels pixels;
  for (int along = 0; along < (xMajor ? kWidth : kHeight); ++along) {
    const Wide i = (along - majorStart) * majorSign;
    if (i < 0 || i > major) continue;
    const Wide k = major == 0 ? 0 : (2 * i * minor + major) / (2 * major);
    const Wide across = minorStart + minorSign * k;
    if (across < 0 || across >= (xMajor ? kHeight : kWidth)) continue;
    const int x = xMajor ? along : static_cast<int>(across), y = xMajor ? static_cast<int>(across) : along;
    pixels.insert({x, y});
  }
  return pixels;
}

// Random lines against the reference, in three ranges: near the image (most
// lines inside or crossing an edge, every slope and both directions, odd and
// even lengths), a hundred times its size (clipped at both ends), and the
// whole 32-bit range.
TEST(LineRasterRandom, MatchesTheReferenceForRandomLines) {
  struct Range {
    const char* name;
    LONG low;
    LONG high;
  };
  const Range ranges[] = {
      {"NearTheImage", -20, 60}, {"HundredTimesTheImage", -2000, 2000}, {"WholeRange", INT_MIN, INT_MAX}};
  std::mt19937 random(15);
  for (const Range& range : ranges) {
    std::uniform_int_distribution<LONG> coordinate(range.low, range.high);
    for (int n = 0; n < 5000; ++n) {
      const POINTL from{coordinate(random), coordinate(random)}, to{coordinate(random), coordinate(random)};
      ASSERT_EQ(drawn(from, to), referenceOfAnyLength(from, to))
          << range.name << ": (" << from.x << ", " << from.y << ") to (" << to.x << ", " << to.y << ")";
    }
  }
}

struct LineCase {
  const char* name;
  POINTL from;
  POINTL to;
};

class LineRasterTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineRasterTest, SetsExactlyTheVisiblePixelsOfTheWholeLine) {
  const LineCase& line = GetParam();
  const Pixels expected = reference(line.from, line.to);
  EXPECT_EQ(drawn(line.from, line.to), expected);
  EXPECT_EQ(referenceOfAnyLength(line.from, line.to), expected);
}

const LineCase kLines[] = {
    {"ZeroLength", {5, 7}, {5, 7}},
    {"Horizontal", {2, 3}, {30, 3}},
    {"HorizontalLeftward", {30, 3}, {2, 3}},
    {"Vertical", {4, 1}, {4, 25}},
    {"VerticalDownward", {4, 25}, {4, 1}},
    {"Diagonal", {0, 0}, {29, 29}},
    {"ShallowRising", {1, 2}, {37, 11}},
    {"ShallowFallingLeftward", {37, 20}, {3, 9}},
    {"SteepRising", {10, 0}, {17, 29}},
    {"SteepFallingLeftward", {17, 29}, {12, 0}},
    {"HalfwayTie", {0, 0}, {4, 1}},
    {"CrossesLeftEdge", {-15, 5}, {20, 17}},
    {"CrossesRightAndTopEdges", {20, 10}, {70, 45}},
    {"CrossesBottomEdgeSteeply", {10, -40}, {18, 20}},
    {"CrossesBothSides", {-50, 2}, {90, 27}},
    {"PassesBesideImage", {-20, -20}, {-1, 40}},
    {"CornerOnly", {-5, 5}, {5, -5}},
    {"EntirelyAbove", {0, 31}, {39, 60}},
    {"ZeroLengthOutside", {-1, 0}, {-1, 0}},
};

INSTANTIATE_TEST_SUITE_P(Lines, LineRasterTest, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineRasterExtremes, LineAcrossTheWholeCoordinateRangeIsItsDiagonal) {
  const Pixels pixels = drawn({INT_MIN + 1, INT_MIN + 1}, {INT_MAX, INT_MAX});
  Pixels diagonal;
  for (int i = 0; i < kHeight; ++i) diagonal.insert({i, i});
  EXPECT_EQ(pixels, diagonal);
}

TEST(LineRasterExtremes, FarEndsStillSetTheVisibleRow) {
  const Pixels pixels = drawn({-2000000000, 12}, {2000000000, 12});
  Pixels row;
  for (int x = 0; x < kWidth; ++x) row.insert({x, 12});
  EXPECT_EQ(pixels, row);
}

TEST(LineRasterExtremes, WritesNothingOutsideTheImage) {
  // Guard pixels around a 10x10 image inside a bigger buffer stay clear.
  constexpr int kStride = 14;
  std::vector<std::uint32_t> bits(kStride * 14, 0);
  std::uint32_t* image = bits.data() + 2 * kStride + 2;
  for (POINTL to : {POINTL{-100, -100}, POINTL{100, 100}, POINTL{-100, 100}, POINTL{100, -100}, POINTL{5, 500}}) {
    rasterLine(image, 10, 10, kStride, {5, 5}, to, 1);
  }
  for (int row = 0; row < 14; ++row) {
    for (int x = 0; x < kStride; ++x) {
      const bool inside = row >= 2 && row < 12 && x >= 2 && x < 12;
      if (!inside) {
        EXPECT_EQ(bits[static_cast<std::size_t>(row * kStride + x)], 0u) << x << "," << row;
      }
    }
  }
}

}  // namespace
