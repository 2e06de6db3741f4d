// Lines drawn with tiles skipped where they already have the colour give
// exactly the picture of drawing every line pixel by pixel: through runs of
// one colour and of others, fills between them, lines that cross the edges
// or lie far outside, and images whose size is no multiple of the tiles.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "draw/line_raster.h"
#include "draw/skipping_raster.h"
#include "platform/image_ps.h"

namespace {

struct Line {
  POINTL from;
  POINTL to;
};

// Every kind of line in turn: inside, crossing an edge, far outside (up to
// the 32-bit limits), zero length, horizontal or vertical, one that starts
// where the line before ended, and an earlier line again backwards, which
// picks other pixels at ties.
std::vector<Line> randomLines(std::mt19937& random, int width, int height, std::size_t count,
                              std::vector<Line>& earlier) {
  std::uniform_int_distribution<LONG> insideX(0, width - 1), insideY(0, height - 1);
  std::uniform_int_distribution<LONG> nearX(-width, 2 * width), nearY(-height, 2 * height);
  std::uniform_int_distribution<LONG> anywhere(INT_MIN, INT_MAX);
  std::vector<Line> lines;
  for (std::size_t i = 0; i < count; ++i) {
    const POINTL inside{insideX(random), insideY(random)};
    Line line{};
    switch (i % 7) {
      case 0: line = {inside, {insideX(random), insideY(random)}}; break;
      case 1: line = {inside, {nearX(random), nearY(random)}}; break;
      case 2: line = {{anywhere(random), anywhere(random)}, {anywhere(random), anywhere(random)}}; break;
      case 3: line = {{nearX(random), nearY(random)}, {nearX(random), nearY(random)}}; break;
      case 4: line = {inside, i % 2 ? POINTL{nearX(random), inside.y} : POINTL{inside.x, nearY(random)}}; break;
      case 5: line = {lines.empty() ? inside : lines.back().to, inside}; break;
      default:
        line = earlier.empty() ? Line{inside, inside}
                               : Line{earlier[i % earlier.size()].to, earlier[i % earlier.size()].from};
        break;
    }
    if (i % 50 == 0) line.to = line.from;  // zero length, inside or out
    lines.push_back(line);
    earlier.push_back(line);
  }
  return lines;
}

// One step of a picture: a run of lines of one colour, or (with no lines)
// a fill of the rectangle given in eighths of the image.
struct Step {
  LONG color;
  std::vector<Line> lines;
  RECTL fillEighths{0, 0, 0, 0};
};

// Colours that come back after others, short runs and long ones (long
// enough to cover the image many times over), and fills, in the colour of
// the lines before and after them or another, over rectangles that do not
// line up with the tiles.
std::vector<Step> randomPicture(int width, int height, std::size_t linesPerRun) {
  std::mt19937 random(15);
  std::vector<Line> earlier;
  auto run = [&](LONG color, std::size_t count) {
    return Step{color, randomLines(random, width, height, count, earlier)};
  };
  return {
      run(CLR_WHITE, linesPerRun),     run(CLR_RED, 3),
      run(CLR_WHITE, linesPerRun / 2), run(CLR_GREEN, 1),
      run(CLR_RED, linesPerRun),       run(CLR_WHITE, linesPerRun / 4),
      {CLR_BLACK, {}, {1, 1, 6, 7}},   run(CLR_WHITE, linesPerRun),
      {CLR_WHITE, {}, {0, 3, 5, 8}},   run(CLR_WHITE, linesPerRun / 2),
      {CLR_BLUE, {}, {3, 0, 8, 5}},    run(CLR_CYAN, linesPerRun),
      run(CLR_BLUE, linesPerRun / 8),  run(CLR_CYAN, 100),
  };
}

RECTL pixelsOf(const RECTL& eighths, int width, int height) {
  return {eighths.xLeft * width / 8, eighths.yBottom * height / 8, eighths.xRight * width / 8,
          eighths.yTop * height / 8};
}

QRgb rgbOf(LONG color) {
  QRgb rgb = 0;
  colorOfIndex(color, &rgb);
  return rgb;
}

// Pixels of an image `width` wide in rows of `stride`; what lies between
// the end of a row and the next keeps a value no line has.
struct Canvas {
  static constexpr std::uint32_t kBeyond = 0x12345678;

  Canvas(int width, int height, int stride)
      : width(width), height(height), stride(stride), bits(static_cast<std::size_t>(stride * height), kBeyond) {
    fill({0, 0, width, height}, qRgb(0, 0, 0));
  }

  void fill(const RECTL& rect, std::uint32_t pixel) {
    for (LONG y = rect.yBottom; y < rect.yTop; ++y) {
      for (LONG x = rect.xLeft; x < rect.xRight; ++x)
        bits[static_cast<std::size_t>((height - 1 - y) * stride + x)] = pixel;
    }
  }

  int width;
  int height;
  int stride;
  std::vector<std::uint32_t> bits;
};

void draw(SkippingRaster& raster, Canvas& canvas, POINTL from, POINTL to, std::uint32_t pixel) {
  raster.drawLine(from, to, pixel, [&canvas] { return PixelRows{canvas.bits.data(), canvas.stride}; });
}

// Empty when the pixels are equal, else where they first differ.
std::string firstDifference(const Canvas& actual, const Canvas& expected) {
  for (std::size_t i = 0; i < expected.bits.size(); ++i) {
    if (actual.bits[i] != expected.bits[i]) {
      const int row = static_cast<int>(i) / expected.stride, x = static_cast<int>(i) % expected.stride;
      return "pixel (" + std::to_string(x) + ", " + std::to_string(expected.height - 1 - row) + ") is " +
             std::to_string(actual.bits[i]) + ", drawn line by line " + std::to_string(expected.bits[i]);
    }
  }
  return "";
}

struct Shape {
  const char* name;
  int width;
  int height;
  int stride;
  std::size_t linesPerRun;
};

void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

class SkippingRasterTest : public ::testing::TestWithParam<Shape> {};

// After every step the skipping raster's image equals the one drawn line by
// line with rasterLine, padding included.
TEST_P(SkippingRasterTest, GivesThePixelsOfDrawingEveryLine) {
  const Shape& shape = GetParam();
  Canvas skipped(shape.width, shape.height, shape.stride), plain = skipped;
  SkippingRaster raster(shape.width, shape.height);
  const std::vector<Step> picture = randomPicture(shape.width, shape.height, shape.linesPerRun);
  for (std::size_t step = 0; step < picture.size(); ++step) {
    const QRgb rgb = rgbOf(picture[step].color);
    if (picture[step].lines.empty()) {
      const RECTL rect = pixelsOf(picture[step].fillEighths, shape.width, shape.height);
      skipped.fill(rect, rgb);
      plain.fill(rect, rgb);
      raster.forget();
    }
    for (const Line& line : picture[step].lines) {
      draw(raster, skipped, line.from, line.to, rgb);
      rasterLine(plain.bits.data(), shape.width, shape.height, shape.stride, line.from, line.to, rgb);
    }
    ASSERT_EQ(firstDifference(skipped, plain), "") << "after step " << step;
  }
}

// The pane's size and smaller images covered many times over, with sides
// that are and are not multiples of the tiles, and rows longer than the
// image is wide.
const Shape kShapes[] = {
    {"Pane", 434, 286, 434, 20000},
    {"SmallOddPadded", 37, 23, 41, 3000},
    {"OneTile", SkippingRaster::kTileSide, SkippingRaster::kTileSide, SkippingRaster::kTileSide, 1000},
    {"UnderOneTile", 5, 3, 7, 200},
    {"OneColumn", 1, 45, 1, 300},
    {"OneRow", 45, 1, 48, 300},
    {"TallNarrow", 9, 70, 9, 2000},
};

INSTANTIATE_TEST_SUITE_P(Shapes, SkippingRasterTest, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

// What is skipped: once a row of tiles is all white, a white line through
// it leaves the pixels alone, and a pixel changed behind the raster's back
// stays as it is; the same line is drawn again after forget() or after
// lines of another colour, since what was known of the tiles no longer
// holds.
TEST(SkippingRasterSkips, LinesOverFullTilesOnlyAfterNothingElseChanged) {
  struct Case {
    const char* name;
    bool forget;
    bool otherColour;
    bool redrawn;
  };
  const Case cases[] = {
      {"NothingBetween", false, false, false},
      {"Forgotten", true, false, true},
      {"OtherColourBetween", false, true, true},
  };
  constexpr int kSide = SkippingRaster::kTileSide, kWidth = 4 * kSide, kHeight = 2 * kSide;
  const std::uint32_t white = qRgb(255, 255, 255), red = qRgb(255, 0, 0), black = qRgb(0, 0, 0);
  auto at = [](Canvas& canvas, int x, int y) -> std::uint32_t& {
    return canvas.bits[static_cast<std::size_t>((kHeight - 1 - y) * kWidth + x)];
  };
  for (const Case& c : cases) {
    Canvas canvas(kWidth, kHeight, kWidth);
    SkippingRaster raster(kWidth, kHeight);
    // The lower row of tiles, all white.
    for (LONG y = 0; y < kSide; ++y) draw(raster, canvas, {0, y}, {kWidth - 1, y}, white);
    at(canvas, kSide + 3, 3) = black;  // behind the raster's back
    if (c.forget) raster.forget();
    if (c.otherColour) draw(raster, canvas, {0, kHeight - 2}, {kWidth - 1, kHeight - 2}, red);
    draw(raster, canvas, {0, 3}, {kWidth - 1, 3}, white);
    EXPECT_EQ(at(canvas, kSide + 3, 3), c.redrawn ? white : black) << c.name;
    // The upper row of tiles is not full: a line there is drawn, and so is
    // the part in it of a line that climbs there from the full row before
    // its first tile boundary, or after its last.
    draw(raster, canvas, {0, kSide + 1}, {kWidth - 1, kSide + 1}, white);
    EXPECT_EQ(at(canvas, 2 * kSide, kSide + 1), white) << c.name;
    const POINTL climbsEarly{kSide + 2, kSide - 2}, high{climbsEarly.x + 2 * kSide, climbsEarly.y + kSide};
    const POINTL low{2, 0}, climbsLate{kSide + 12, kSide + 2};
    for (const auto& [start, end] :
         {std::pair{climbsEarly, high}, std::pair{high, climbsEarly}, std::pair{low, climbsLate}}) {
      Canvas expected = canvas;
      rasterLine(expected.bits.data(), kWidth, kHeight, kWidth, start, end, white);
      draw(raster, canvas, start, end, white);
      EXPECT_EQ(firstDifference(canvas, expected), "") << c.name << " from (" << start.x << ", " << start.y << ")";
    }
  }
}

// A line is stepped over as a whole only when every tile of the box around
// its part inside the image is full. In a picture all white but one pixel,
// lines that cross that pixel's tile are drawn wherever their ends lie, as
// is a line over pixels of another colour drawn since the tiles were full;
// once the tiles are full again, or when the line's box inside the image is
// all full, nothing is written (a pixel changed behind the raster's back
// stays as it is).
TEST(SkippingRasterSkips, WholeLinesOnlyWhenEveryTileOfTheirBoxIsFull) {
  enum class Before {
    AllWhite,
    AllWhiteButHole,    // the hole stays black
    RedHole,            // white, then the hole red, then back to white
    WhiteAgainAfterRed  // as RedHole, then every row white once more
  };
  constexpr int kSide = SkippingRaster::kTileSide, kWidth = 4 * kSide, kHeight = 3 * kSide;
  // In the middle tile; each line below that should be drawn passes
  // through it (a line whose middle step falls on it, or which ends there).
  static constexpr POINTL kHole{kSide + 5, kSide + 7};
  auto nearHole = [](LONG dx, LONG dy) { return POINTL{kHole.x + dx, kHole.y + dy}; };
  struct Case {
    const char* name;
    Before before;
    POINTL from;
    POINTL to;
    bool skipped;
  };
  const Case cases[] = {
      {"Inside", Before::AllWhite, {3, 2}, {kWidth - 4, kHeight - 8}, true},
      {"PartlyOutside", Before::AllWhite, {-500, -300}, {40, 30}, true},
      {"BothEndsFarOutside", Before::AllWhite, {-1000000000, -500000000}, {1000000000, 500000000}, true},
      {"InsideThroughTheHole", Before::AllWhiteButHole, nearHole(-20, -10), nearHole(20, 10), false},
      {"StartingInTheHole", Before::AllWhiteButHole, kHole, nearHole(30, 20), false},
      {"EndingInTheHole", Before::AllWhiteButHole, nearHole(30, -6), kHole, false},
      {"PartlyOutsideThroughTheHole", Before::AllWhiteButHole, nearHole(-2000, -1000), kHole, false},
      {"FarOutsideThroughTheHole", Before::AllWhiteButHole, nearHole(-1000000000, -500000000),
       nearHole(1000000000, 500000000), false},
      {"OverRedDrawnSince", Before::RedHole, nearHole(-20, -10), nearHole(20, 10), false},
      {"FullAgainAfterRed", Before::WhiteAgainAfterRed, nearHole(-20, -10), nearHole(20, 10), true},
  };
  const std::uint32_t white = qRgb(255, 255, 255), red = qRgb(255, 0, 0), black = qRgb(0, 0, 0);
  auto at = [](Canvas& canvas, POINTL point) -> std::uint32_t& {
    return canvas.bits[static_cast<std::size_t>((kHeight - 1 - point.y) * kWidth + point.x)];
  };
  for (const Case& c : cases) {
    Canvas canvas(kWidth, kHeight, kWidth);
    SkippingRaster raster(kWidth, kHeight);
    auto whiteRows = [&](bool leaveHole) {
      for (LONG y = 0; y < kHeight; ++y) {
        if (leaveHole && y == kHole.y) {
          draw(raster, canvas, {0, y}, {kHole.x - 1, y}, white);
          draw(raster, canvas, {kHole.x + 1, y}, {kWidth - 1, y}, white);
        } else {
          draw(raster, canvas, {0, y}, {kWidth - 1, y}, white);
        }
      }
    };
    whiteRows(c.before == Before::AllWhiteButHole);
    if (c.before == Before::RedHole || c.before == Before::WhiteAgainAfterRed) {
      draw(raster, canvas, kHole, kHole, red);
      ASSERT_EQ(at(canvas, kHole), red) << c.name;
    }
    if (c.before == Before::WhiteAgainAfterRed) whiteRows(false);

    Canvas expected = canvas;
    rasterLine(expected.bits.data(), kWidth, kHeight, kWidth, c.from, c.to, white);
    if (c.skipped) {
      // The first pixel of the line inside the image, turned black behind
      // the raster's back: a line stepped over leaves it so.
      Canvas alone(kWidth, kHeight, kWidth);
      rasterLine(alone.bits.data(), kWidth, kHeight, kWidth, c.from, c.to, white);
      const std::size_t first = static_cast<std::size_t>(
          std::find(alone.bits.begin(), alone.bits.end(), white) - alone.bits.begin());
      ASSERT_LT(first, alone.bits.size()) << c.name << ": the line does not reach into the image";
      canvas.bits[first] = black;
      expected = canvas;
    } else {
      ASSERT_NE(firstDifference(canvas, expected), "") << c.name << ": the line does not cross the hole";
    }
    draw(raster, canvas, c.from, c.to, white);
    EXPECT_EQ(firstDifference(canvas, expected), "") << c.name;
  }
}

// Through the drawing calls, as the preview draws (a move only where the
// line does not start at the current position), with fills between runs.
void drawThroughPresentationSpace(const std::vector<Step>& picture, ImagePresentationSpace& ps) {
  POINTL position{0, 0};
  for (const Step& step : picture) {
    if (step.lines.empty())
      ps.fillRect(pixelsOf(step.fillEighths, ps.image()->width(), ps.image()->height()), step.color);
    GpiSetColor(&ps, step.color);
    for (const Line& line : step.lines) {
      if (line.from.x != position.x || line.from.y != position.y) GpiMove(&ps, &line.from);
      GpiLine(&ps, &line.to);
      position = line.to;
    }
  }
}

QImage drawnLineByLine(const std::vector<Step>& picture, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::black);
  auto* bits = reinterpret_cast<std::uint32_t*>(image.bits());
  for (const Step& step : picture) {
    const QRgb rgb = rgbOf(step.color);
    if (step.lines.empty()) {
      const RECTL rect = pixelsOf(step.fillEighths, width, height);
      for (LONG y = rect.yBottom; y < rect.yTop; ++y) {
        for (LONG x = rect.xLeft; x < rect.xRight; ++x) image.setPixel(x, height - 1 - y, rgb);
      }
    }
    for (const Line& line : step.lines) rasterLine(bits, width, height, width, line.from, line.to, rgb);
  }
  return image;
}

TEST(ImagePresentationSpaceLines, GiveThePixelsOfDrawingEveryLine) {
  constexpr int kWidth = 434, kHeight = 286;
  const std::vector<Step> picture = randomPicture(kWidth, kHeight, 20000);
  const QImage expected = drawnLineByLine(picture, kWidth, kHeight);
  // The comparison means something only if the last runs left their
  // colours: cyan over blue.
  for (QRgb color : {qRgb(0, 255, 255), qRgb(0, 0, 255)}) {
    int count = 0;
    for (int row = 0; row < kHeight; ++row) {
      for (int x = 0; x < kWidth; ++x) count += expected.pixel(x, row) == color;
    }
    EXPECT_GT(count, 100) << std::hex << color;
  }
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::black);
  ImagePresentationSpace ps(&image);
  drawThroughPresentationSpace(picture, ps);
  EXPECT_TRUE(image == expected);
}

// A pixel written through image() is one the lines drawn after it must
// cover again.
TEST(ImagePresentationSpaceLines, LinesCoverWhatWasWrittenThroughTheImage) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(Qt::black);
  ImagePresentationSpace ps(&image);
  GpiSetColor(&ps, CLR_WHITE);
  for (LONG y = 0; y < 16; ++y) {
    const POINTL from{0, y}, to{15, y};
    GpiMove(&ps, &from);
    GpiLine(&ps, &to);
  }
  ps.image()->setPixel(5, 16 - 1 - 4, qRgb(0, 0, 0));
  const POINTL from{0, 4}, to{15, 4};
  GpiMove(&ps, &from);
  GpiLine(&ps, &to);
  EXPECT_EQ(image.pixel(5, 16 - 1 - 4), qRgb(255, 255, 255));
}

}  // namespace
