// Lines held back by the image presentation space and drawn in batches
// (large ones by two threads) give the picture of drawing each line at once:
// the same pixels, and where colours differ, the later line on top.
#include <gtest/gtest.h>

#include <QImage>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "draw/line_raster.h"
#include "platform/image_ps.h"

namespace {

constexpr int kWidth = 434;
constexpr int kHeight = 286;

struct Line {
  POINTL from;
  POINTL to;
};

// Lines of one colour, drawn one after another.
struct ColorRun {
  LONG color;
  std::vector<Line> lines;
};

QImage blackImage() {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::black);
  return image;
}

// Every kind of line in turn: inside, crossing an edge, far outside (up to
// the 32-bit limits), zero length, horizontal or vertical, one that starts
// where the line before ended (drawn without a move), and an earlier line
// again backwards, which picks other pixels at ties.
std::vector<Line> randomLines(std::mt19937& random, std::size_t count, std::vector<Line>& earlier) {
  std::uniform_int_distribution<LONG> insideX(0, kWidth - 1), insideY(0, kHeight - 1);
  std::uniform_int_distribution<LONG> nearX(-kWidth, 2 * kWidth), nearY(-kHeight, 2 * kHeight);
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

// Runs of several colours in sequence, of lengths below, around and far
// above what is worth sharing between threads and what one batch holds, and
// the same colour again after others, so that later colours must cover
// earlier ones exactly where they cross.
std::vector<ColorRun> randomScene() {
  std::mt19937 random(15);
  std::vector<Line> earlier;
  const std::pair<LONG, std::size_t> runs[] = {
      {CLR_WHITE, 70000}, {CLR_RED, 3},      {CLR_GREEN, 1},    {CLR_PINK, 5000}, {CLR_CYAN, 4096},
      {CLR_WHITE, 20000}, {CLR_YELLOW, 100}, {CLR_BLUE, 30000}, {CLR_WHITE, 1},   {CLR_RED, 4095},
  };
  std::vector<ColorRun> scene;
  for (const auto& [color, count] : runs) scene.push_back({color, randomLines(random, count, earlier)});
  return scene;
}

// Through the drawing calls, as the preview draws: a move only where the
// line does not start at the current position.
void drawThroughPresentationSpace(const std::vector<ColorRun>& scene, ImagePresentationSpace& ps) {
  POINTL position{0, 0};
  for (const ColorRun& run : scene) {
    GpiSetColor(&ps, run.color);
    for (const Line& line : run.lines) {
      if (line.from.x != position.x || line.from.y != position.y) GpiMove(&ps, &line.from);
      GpiLine(&ps, &line.to);
      position = line.to;
    }
  }
}

// The plain way: every line at once into the image, nothing held back.
void drawOneByOne(const std::vector<ColorRun>& scene, QImage& image) {
  auto* bits = reinterpret_cast<std::uint32_t*>(image.bits());
  for (const ColorRun& run : scene) {
    QRgb rgb = 0;
    colorOfIndex(run.color, &rgb);
    for (const Line& line : run.lines) rasterLine(bits, kWidth, kHeight, kWidth, line.from, line.to, rgb);
  }
}

// Empty when the images are equal, else where they first differ.
std::string firstDifference(const QImage& actual, const QImage& expected) {
  for (int row = 0; row < kHeight; ++row) {
    for (int x = 0; x < kWidth; ++x) {
      if (actual.pixel(x, row) != expected.pixel(x, row)) {
        return "pixel (" + std::to_string(x) + ", " + std::to_string(kHeight - 1 - row) + ") is " +
               std::to_string(actual.pixel(x, row) & 0xFFFFFF) + ", drawn one by one " +
               std::to_string(expected.pixel(x, row) & 0xFFFFFF);
      }
    }
  }
  return "";
}

QImage drawnOneByOne(const std::vector<ColorRun>& scene) {
  QImage image = blackImage();
  drawOneByOne(scene, image);
  return image;
}

TEST(LineBatchTest, BatchedDrawingGivesThePixelsOfDrawingEachLineAtOnce) {
  const std::vector<ColorRun> scene = randomScene();
  const QImage expected = drawnOneByOne(scene);
  // The comparison means something only if the last runs left their
  // colours: red over blue, which covers most of the earlier ones.
  for (QRgb color : {qRgb(255, 0, 0), qRgb(0, 0, 255)}) {
    int count = 0;
    for (int row = 0; row < kHeight; ++row) {
      for (int x = 0; x < kWidth; ++x) count += expected.pixel(x, row) == color;
    }
    EXPECT_GT(count, 100) << std::hex << color;
  }
  QImage batched = blackImage();
  ImagePresentationSpace ps(&batched);
  drawThroughPresentationSpace(scene, ps);
  EXPECT_EQ(firstDifference(*ps.image(), expected), "");
}

TEST(LineBatchTest, EndOfThePresentationSpaceDrawsWhatItHeldBack) {
  const std::vector<ColorRun> scene = randomScene();
  QImage batched = blackImage();
  {
    ImagePresentationSpace ps(&batched);
    drawThroughPresentationSpace(scene, ps);
  }
  EXPECT_EQ(firstDifference(batched, drawnOneByOne(scene)), "");
}

// A fill after lines lies over them, even over a batch large enough to be
// drawn by two threads: the left half filled black is black, the right half
// shows the lines.
TEST(LineBatchTest, FillCoversTheLinesDrawnBeforeIt) {
  std::mt19937 random(7);
  std::vector<Line> earlier;
  const std::vector<ColorRun> scene{{CLR_WHITE, randomLines(random, 20000, earlier)}};
  QImage batched = blackImage();
  ImagePresentationSpace ps(&batched);
  drawThroughPresentationSpace(scene, ps);
  ps.fillRect({0, 0, kWidth / 2, kHeight}, CLR_BLACK);
  QImage expected = drawnOneByOne(scene);
  for (int row = 0; row < kHeight; ++row) {
    for (int x = 0; x < kWidth / 2; ++x) expected.setPixel(x, row, qRgb(0, 0, 0));
  }
  EXPECT_EQ(firstDifference(*ps.image(), expected), "");
  EXPECT_EQ(expected.pixel(kWidth - 1 - 100, kHeight / 2), qRgb(255, 255, 255)) << "the lines cover the right half";
}

// Reading the image through the presentation space, or after flush(), sees
// a line drawn just before; a colour that is not in the table keeps the
// lines held back in theirs.
TEST(LineBatchTest, ReadingTheImageSeesTheLinesDrawnBefore) {
  QImage image = blackImage();
  ImagePresentationSpace ps(&image);
  ps.setColor(CLR_GREEN);
  ps.move({10, 10});
  ps.line({20, 10});
  ps.setColor(99);
  EXPECT_EQ(ps.image()->pixel(15, kHeight - 1 - 10), qRgb(0, 255, 0));
  ps.setColor(CLR_CYAN);
  ps.line({20, 30});
  ps.flush();
  EXPECT_EQ(image.pixel(20, kHeight - 1 - 25), qRgb(0, 255, 255));
}

}  // namespace
