// A batch of lines drawn on both cores, each core setting the pixels of its
// own band of rows, gives exactly the picture of drawing the lines one by
// one on one thread: lines crossing the rows where the bands meet, lying
// along them, reaching far past the edges or all in one band, with lines of
// other colours drawn one by one before, between and after the batches.
#include <gtest/gtest.h>

#include <QImage>
#include <atomic>
#include <chrono>
#include <climits>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "draw/both_cores.h"
#include "platform/image_ps.h"

namespace {

using Lines = std::vector<std::pair<POINTL, POINTL>>;

void drawOneByOne(ImagePresentationSpace& ps, LONG color, const Lines& lines) {
  GpiSetColor(&ps, color);
  for (const auto& [from, to] : lines) {
    GpiMove(&ps, &from);
    GpiLine(&ps, &to);
  }
}

void drawAsBatch(ImagePresentationSpace& ps, LONG color, const Lines& lines) {
  std::vector<POINTL> points;
  for (const auto& [from, to] : lines) {
    points.push_back(from);
    points.push_back(to);
  }
  GpiSetColor(&ps, color);
  ASSERT_EQ(GpiPolyLineDisjoint(&ps, static_cast<LONG>(points.size()), points.data()), GPI_OK);
}

// As the preview paints: other colours first, the object in white, a line
// in red and one in green over it; then the object again, which must cover
// the red and green pixels although the bands saw them white before, and
// red and green lines elsewhere.
QImage paint(int width, int height, const Lines& object, bool batched) {
  QImage image(width, height, QImage::Format_RGB32);
  ImagePresentationSpace ps(&image);
  ps.fillRect({0, 0, width, height}, CLR_BLACK);
  const Lines axes{{{0, 0}, {width - 1, height - 1}}, {{width / 2, -5}, {width / 2, height + 5}}};
  drawOneByOne(ps, CLR_PINK, axes);
  for (LONG round = 0; round < 2; ++round) {
    if (batched) {
      drawAsBatch(ps, CLR_WHITE, object);
    } else {
      drawOneByOne(ps, CLR_WHITE, object);
    }
    const LONG across = height / 2 - 5 * round, up = width / 3 + 9 * round;
    drawOneByOne(ps, CLR_RED, {{{-3, across}, {width + 3, across - 1}}});
    drawOneByOne(ps, CLR_GREEN, {{{up, 0}, {up + 2, height}}});
  }
  return image;
}

std::string firstDifference(const QImage& actual, const QImage& expected) {
  for (int row = 0; row < expected.height(); ++row) {
    for (int x = 0; x < expected.width(); ++x) {
      if (actual.pixel(x, row) != expected.pixel(x, row))
        return "pixel (" + std::to_string(x) + ", " + std::to_string(expected.height() - 1 - row) + ")";
    }
  }
  return "";
}

// Enough lines for a batch to go to both cores: repeats fill up a short
// list, which also gives the bands lines over pixels they set already.
Lines repeatedTo(Lines lines, std::size_t count) {
  for (std::size_t i = 0; lines.size() < count; ++i) lines.push_back(lines[i]);
  return lines;
}

struct BandCase {
  const char* name;
  int width;
  int height;
  Lines (*lines)(int width, int height);
};

void PrintTo(const BandCase& c, std::ostream* out) { *out << c.name; }

Lines randomAnywhere(int width, int height) {
  std::mt19937 random(1);
  std::uniform_int_distribution<LONG> insideX(0, width - 1), insideY(0, height - 1);
  std::uniform_int_distribution<LONG> nearX(-width, 2 * width), nearY(-height, 2 * height);
  std::uniform_int_distribution<LONG> anywhere(INT_MIN, INT_MAX);
  Lines lines;
  for (int i = 0; i < 30000; ++i) {
    const POINTL inside{insideX(random), insideY(random)};
    switch (i % 5) {
      case 0: lines.push_back({inside, {insideX(random), insideY(random)}}); break;
      case 1: lines.push_back({inside, {nearX(random), nearY(random)}}); break;
      case 2: lines.push_back({{anywhere(random), anywhere(random)}, {anywhere(random), anywhere(random)}}); break;
      case 3: lines.push_back({{nearX(random), nearY(random)}, {nearX(random), nearY(random)}}); break;
      default: lines.push_back({inside, inside}); break;
    }
  }
  return lines;
}

// From the lower half to the upper and back, steep and shallow.
Lines crossingTheMiddle(int width, int height) {
  std::mt19937 random(2);
  std::uniform_int_distribution<LONG> x(0, width - 1), below(0, height / 2 - 1), above(height / 2, height - 1);
  Lines lines;
  for (int i = 0; i < 20000; ++i) {
    const POINTL low{x(random), below(random)}, high{x(random), above(random)};
    lines.push_back(i % 2 ? std::pair{low, high} : std::pair{high, low});
  }
  return lines;
}

// Along every row near the middle, whichever the bands meet at, and nearly
// so, in both directions.
Lines alongTheMiddleRows(int width, int height) {
  Lines lines;
  for (LONG y = height / 2 - 20; y <= height / 2 + 20; ++y) {
    lines.push_back({{y % 7, y}, {width - 1 - y % 5, y}});
    lines.push_back({{width + 10, y}, {-10, y + 1}});
    lines.push_back({{3, y - 1}, {width / 2, y}});
  }
  return repeatedTo(lines, 5000);
}

// Ends far outside on every side, through the image.
Lines clippedAtEveryEdge(int width, int height) {
  std::mt19937 random(3);
  std::uniform_int_distribution<LONG> along(-3 * width, 4 * width), up(-3 * height, 4 * height);
  Lines lines;
  for (int i = 0; i < 20000; ++i) {
    switch (i % 4) {
      case 0: lines.push_back({{-100000, up(random)}, {width + 100000, up(random)}}); break;
      case 1: lines.push_back({{along(random), -100000}, {along(random), height + 100000}}); break;
      case 2: lines.push_back({{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX - i}}); break;
      default: lines.push_back({{along(random), up(random)}, {along(random), up(random)}}); break;
    }
  }
  return lines;
}

Lines allInTheLowerRows(int width, int) {
  std::mt19937 random(4);
  std::uniform_int_distribution<LONG> x(-5, width + 5), y(0, 15);
  Lines lines;
  for (int i = 0; i < 10000; ++i) lines.push_back({{x(random), y(random)}, {x(random), y(random)}});
  return lines;
}

Lines allInTheTopRows(int width, int height) {
  std::mt19937 random(5);
  std::uniform_int_distribution<LONG> x(0, width - 1), y(height - 9, height + 3);
  Lines lines;
  for (int i = 0; i < 10000; ++i) lines.push_back({{x(random), y(random)}, {x(random), y(random)}});
  return lines;
}

// Dense enough for whole tiles to fill, so that most lines are skipped.
Lines edgeToEdge(int width, int height) {
  std::mt19937 random(6);
  std::uniform_int_distribution<LONG> x(0, width - 1), y(0, height - 1);
  Lines lines;
  for (int i = 0; i < 40000; ++i) {
    lines.push_back(i % 2 ? std::pair{POINTL{0, y(random)}, POINTL{width - 1, y(random)}}
                          : std::pair{POINTL{x(random), 0}, POINTL{x(random), height - 1}});
  }
  return lines;
}

class BandedLines : public ::testing::TestWithParam<BandCase> {};

TEST_P(BandedLines, GiveThePixelsOfDrawingLineByLine) {
  const BandCase& c = GetParam();
  const Lines object = c.lines(c.width, c.height);
  const QImage expected = paint(c.width, c.height, object, false);
  const QImage banded = paint(c.width, c.height, object, true);
  // Something of the object must show for the comparison to mean much.
  int white = 0;
  for (int row = 0; row < expected.height(); ++row) {
    for (int x = 0; x < expected.width(); ++x) white += expected.pixel(x, row) == qRgb(255, 255, 255);
  }
  EXPECT_GT(white, 50);
  EXPECT_EQ(firstDifference(banded, expected), "");
}

INSTANTIATE_TEST_SUITE_P(Pictures, BandedLines,
                         ::testing::Values(BandCase{"RandomAnywhere", 434, 286, randomAnywhere},
                                           BandCase{"CrossingTheMiddle", 434, 286, crossingTheMiddle},
                                           BandCase{"AlongTheMiddleRows", 434, 286, alongTheMiddleRows},
                                           BandCase{"AlongTheMiddleRowsOfAnOddHeight", 301, 203, alongTheMiddleRows},
                                           BandCase{"ClippedAtEveryEdge", 434, 286, clippedAtEveryEdge},
                                           BandCase{"AllInTheLowerRows", 434, 286, allInTheLowerRows},
                                           BandCase{"AllInTheTopRows", 301, 203, allInTheTopRows},
                                           BandCase{"EdgeToEdge", 434, 286, edgeToEdge},
                                           BandCase{"SmallestImageInBands", 37, 32, randomAnywhere},
                                           BandCase{"TooLowForBands", 120, 31, crossingTheMiddle}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GpiPolyLineDisjoint, EndsAtTheLastPoint) {
  QImage image(64, 64, QImage::Format_RGB32);
  image.fill(Qt::black);
  ImagePresentationSpace ps(&image);
  for (LONG count : {2L, 3L, 2L * 5000, 2L * 5000 + 1}) {
    std::vector<POINTL> points;
    for (LONG i = 0; i < count; ++i) points.push_back({i % 64, (i * 7) % 64});
    ASSERT_EQ(GpiPolyLineDisjoint(&ps, count, points.data()), GPI_OK);
    EXPECT_EQ(ps.currentPosition().x, points.back().x) << count;
    EXPECT_EQ(ps.currentPosition().y, points.back().y) << count;
  }
  // An odd last point is only moved to: the top row holds the end of the
  // diagonal and no line towards (0, 63).
  ps.image()->fill(Qt::black);
  GpiSetColor(&ps, CLR_WHITE);
  const std::vector<POINTL> diagonalThenPoint{{0, 0}, {63, 63}, {0, 63}};
  ASSERT_EQ(GpiPolyLineDisjoint(&ps, 3, diagonalThenPoint.data()), GPI_OK);
  EXPECT_EQ(image.pixel(63, 0), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(30, 0), qRgb(0, 0, 0));
}

TEST(GpiPolyLineDisjoint, RefusesWhatCannotBePoints) {
  QImage image(8, 8, QImage::Format_RGB32);
  ImagePresentationSpace ps(&image);
  const POINTL point{1, 1};
  EXPECT_EQ(GpiPolyLineDisjoint(&ps, -2, &point), GPI_ERROR);
  EXPECT_EQ(GpiPolyLineDisjoint(&ps, 2, nullptr), GPI_ERROR);
  EXPECT_EQ(GpiPolyLineDisjoint(nullptr, 0, &point), GPI_ERROR);
  EXPECT_EQ(GpiPolyLineDisjoint(&ps, 0, nullptr), GPI_OK);
}

// Each half runs exactly once, the second on another thread when the first
// takes long enough for it to start, also when several threads split work
// at once or a half splits its own.
TEST(RunOnBothCores, EachHalfOnceEvenWhenBusy) {
  std::thread::id halfOn[2];
  std::atomic<bool> secondRan{false};
  auto record = [&](int half) {
    halfOn[half] = std::this_thread::get_id();
    if (half == 1) {
      secondRan = true;
      return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!secondRan && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  };
  runOnBothCores(record);
  ASSERT_TRUE(secondRan) << "the helper thread did not run the second half within 5 s";
  EXPECT_EQ(halfOn[0], std::this_thread::get_id());
  EXPECT_NE(halfOn[1], std::this_thread::get_id());

  std::atomic<int> runs[4][2] = {};
  auto splitter = [&](int caller) {
    for (int repeat = 0; repeat < 200; ++repeat) {
      auto outer = [&](int half) {
        runs[caller][half].fetch_add(1);
        auto inner = [&](int innerHalf) { runs[(caller + 2) % 4][innerHalf].fetch_add(1); };
        if (half == 1) runOnBothCores(inner);
      };
      runOnBothCores(outer);
    }
  };
  std::thread other([&] { splitter(1); });
  splitter(0);
  other.join();
  for (int caller = 0; caller < 4; ++caller) {
    for (int half = 0; half < 2; ++half) EXPECT_EQ(runs[caller][half].load(), 200) << caller << " " << half;
  }
}

}  // namespace
