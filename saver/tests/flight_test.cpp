// The saver's picture drawn into an image: where an object shows, in which
// colour, and how it meets the window's edges.
#include "saver/flight.h"
#include "saver/image_frames.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "tests/support/named_rows.h"

namespace {

using ::PrintTo;

constexpr int kWidth = 640, kHeight = 480;

// One horizontal line from (-500, 0, 0) to (500, 0, 0): at size 100 on a
// 640 x 480 window (side 240, factor 0.12, a hair less in single precision,
// and truncated) it spans x -59..59 about its centre, 119 pixels; at size
// 200, -119..119.
struct LineObject {
  WireObject object{};
  explicit LineObject(std::int16_t colorCode, bool wrap = false) {
    object.header = ObjectHeader{1, 100, 0, 0, 0, 0, 0, colorCode, 0, wrap ? 1 : 0};
    const LineRecord line{-500, 0, 0, 500, 0, 0};
    appendLine(&object, &line);
    computeBounds(&object);
  }
  ~LineObject() { freeLines(&object); }
};
constexpr int kHalfLength = 59;
constexpr int kHalfLengthAt200 = 119;

// A flight of the object, standing still and unturned at (x, y).
Flight stillFlight(const WireObject* object, float x, float y) {
  Flight flight = startFlight({object}, kWidth, kHeight);
  for (Flyer& f : flight.flyers) {
    f.posX = x;
    f.posY = y;
    f.angleX = f.angleY = f.angleZ = 0;
    f.spinX = f.spinY = f.spinZ = 0;
    f.speedX = f.speedY = f.speedZ = 0;
  }
  return flight;
}

// The lit pixels in window coordinates (y upward), and the colours they have.
struct Lit {
  int count = 0;
  int minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
  std::set<QRgb> colors;
};

Lit litPixels(const QImage& image) {
  Lit lit;
  for (int row = 0; row < image.height(); ++row) {
    const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(row));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = pixels[x] & 0xFFFFFF;
      if (pixel == 0) continue;
      const int y = image.height() - 1 - row;
      ++lit.count;
      lit.minX = std::min(lit.minX, x);
      lit.maxX = std::max(lit.maxX, x);
      lit.minY = std::min(lit.minY, y);
      lit.maxY = std::max(lit.maxY, y);
      lit.colors.insert(pixel);
    }
  }
  return lit;
}

QRgb rgbOf(LONG index) {
  std::uint32_t rgb = 0;
  EXPECT_TRUE(rgbOfColorIndex(index, &rgb)) << index;
  return rgb;
}

TEST(SaverFlight, AnObjectShowsInItsColourWhereItStands) {
  LineObject line(CLR_RED);
  Flight flight = stillFlight(&line.object, 300, 200);
  const Lit lit = litPixels(frameOf(&flight));
  endFlight(&flight);
  EXPECT_EQ(lit.colors, std::set<QRgb>{rgbOf(CLR_RED)});
  EXPECT_EQ(lit.minY, 200);
  EXPECT_EQ(lit.maxY, 200);
  EXPECT_EQ(lit.minX, 300 - kHalfLength);
  EXPECT_EQ(lit.maxX, 300 + kHalfLength);
  EXPECT_EQ(lit.count, 2 * kHalfLength + 1);
}

TEST(SaverFlight, SizeAndCopiesFollowTheSettings) {
  LineObject line(CLR_GREEN);
  line.object.header.setting2 = 200;  // twice the size
  line.object.header.setting1 = 3;
  Flight flight = stillFlight(&line.object, 320, 100);
  ASSERT_EQ(flight.flyers.size(), 3u);
  flight.flyers[1].posY = 200;
  flight.flyers[2].posY = 300;
  const Lit lit = litPixels(frameOf(&flight));
  endFlight(&flight);
  EXPECT_EQ(lit.count, 3 * (2 * kHalfLengthAt200 + 1));
  EXPECT_EQ(lit.minX, 320 - kHalfLengthAt200);
  EXPECT_EQ(lit.minY, 100);
  EXPECT_EQ(lit.maxY, 300);
}

// An object moving right from the right edge: wrapping, it comes back at
// the left edge once it has left the window wholly; not wrapping, it stays
// inside, whole, and turns back.
struct EdgeRow {
  std::string name;
  bool wrap;
};

class SaverEdges : public ::testing::TestWithParam<EdgeRow> {};

TEST_P(SaverEdges, AnObjectAtTheRightEdge) {
  LineObject line(CLR_YELLOW, GetParam().wrap);
  Flight flight = stillFlight(&line.object, kWidth - 30, 240);
  flight.flyers[0].speedX = 100;
  bool cameBackLeft = false, alwaysWhole = true;
  for (int step = 0; step < 20; ++step) {
    advanceFlight(&flight, 0.1f);
    const Lit lit = litPixels(frameOf(&flight));
    if (lit.count > 0 && lit.minX == 0) cameBackLeft = true;
    if (lit.count != 2 * kHalfLength + 1) alwaysWhole = false;
  }
  const float speed = flight.flyers[0].speedX;
  endFlight(&flight);
  if (GetParam().wrap) {
    EXPECT_TRUE(cameBackLeft);
    EXPECT_GT(speed, 0);
  } else {
    EXPECT_FALSE(cameBackLeft);
    EXPECT_TRUE(alwaysWhole);
    EXPECT_LT(speed, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, SaverEdges,
                         ::testing::Values(EdgeRow{"Wrapping", true}, EdgeRow{"StayingInside", false}),
                         [](const auto& info) { return info.param.name; });

// Fixed codes draw their own colour; the random ones a colour of their part
// of the table, never the background's black.
struct ColourRow {
  std::string name;
  std::int16_t code;
  std::set<LONG> allowed;
};

std::set<LONG> indexes(LONG from, LONG to, LONG without = -100) {
  std::set<LONG> set;
  for (LONG i = from; i <= to; ++i)
    if (i != without) set.insert(i);
  return set;
}

std::vector<ColourRow> colourRows() {
  std::vector<ColourRow> rows;
  for (std::int16_t code = 0; code <= 14; ++code) rows.push_back({"Code" + std::to_string(code), code, {code}});
  rows.push_back({"Code15", 15, indexes(0, 14, CLR_NEUTRAL)});
  rows.push_back({"Code16", 16, indexes(8, 14)});
  rows.push_back({"Code17", 17, indexes(0, 6)});
  return rows;
}

class SaverColours : public ::testing::TestWithParam<ColourRow> {};

TEST_P(SaverColours, TheCodeGivesItsColour) {
  std::set<LONG> seen;
  for (unsigned seed = 1; seed <= 100; ++seed) {
    std::srand(seed);
    LineObject line(GetParam().code);
    Flight flight = stillFlight(&line.object, 320, 240);
    const LONG color = flight.flyers[0].color;
    ASSERT_TRUE(GetParam().allowed.count(color)) << "seed " << seed << " gave " << color;
    // Each colour's pixels are looked at the first time it comes up.
    if (seen.insert(color).second) {
      const Lit lit = litPixels(frameOf(&flight));
      if (color != CLR_NEUTRAL) {
        EXPECT_EQ(lit.colors, std::set<QRgb>{rgbOf(color)}) << "seed " << seed;
      } else {
        EXPECT_EQ(lit.count, 0);  // black, as chosen, on black
      }
    }
    endFlight(&flight);
  }
  // Every colour of its part of the table comes up.
  EXPECT_EQ(seen, GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P(Codes, SaverColours, ::testing::ValuesIn(colourRows()),
                         [](const auto& info) { return info.param.name; });

// A random colour is chosen again each time the object meets an edge.
TEST(SaverFlight, ARandomColourIsChosenAgainAtEachEdge) {
  std::srand(7);
  LineObject line(15);
  Flight flight = stillFlight(&line.object, 320, 240);
  flight.flyers[0].speedX = 2000;
  std::set<LONG> colors{flight.flyers[0].color};
  for (int step = 0; step < 40; ++step) {
    advanceFlight(&flight, 0.1f);
    colors.insert(flight.flyers[0].color);
  }
  endFlight(&flight);
  EXPECT_GE(colors.size(), 3u);
}

// Turning and moving follow the speeds: an object at 100 pixels per second
// is 50 pixels on after half a second; a quarter turn about Z at 30 units
// (90 degrees a second) for a second stands the line upright.
TEST(SaverFlight, SpeedsMoveAndTurnIt) {
  LineObject line(CLR_CYAN);
  Flight flight = stillFlight(&line.object, 200, 240);
  flight.flyers[0].speedX = 100;
  advanceFlight(&flight, 0.5f);
  Lit lit = litPixels(frameOf(&flight));
  EXPECT_EQ(lit.minX, 250 - kHalfLength);
  EXPECT_EQ(lit.minY, 240);
  endFlight(&flight);

  line.object.header.setting7 = 30;
  flight = startFlight({&line.object}, kWidth, kHeight);
  Flyer& f = flight.flyers[0];
  f.posX = 320;
  f.posY = 240;
  f.angleX = f.angleY = f.angleZ = 0;
  f.speedX = f.speedY = 0;
  f.spinZ = std::abs(f.spinZ);
  advanceFlight(&flight, 1.0f);
  lit = litPixels(frameOf(&flight));
  endFlight(&flight);
  EXPECT_LE(lit.maxX - lit.minX, 1);
  EXPECT_GE(lit.maxY - lit.minY, 2 * kHalfLength - 2);
}

}  // namespace
