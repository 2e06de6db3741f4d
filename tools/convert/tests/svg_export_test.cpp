// SVG pictures: coordinates, colours and the order of the paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/object_file.h"
#include "tools/convert/svg_export.h"

namespace {

std::vector<std::string> strokesOf(const std::string& svg) {
  std::vector<std::string> strokes;
  for (std::size_t at = svg.find("stroke=\""); at != std::string::npos; at = svg.find("stroke=\"", at + 1))
    strokes.push_back(svg.substr(at + 8, 7));
  return strokes;
}

// The default pane is 434 x 286: scaleToPane's factor 0.143 makes x = -1000
// and 1000 into -143 and 143, the pane centre (217, 143) moves them to 74
// and 360 at window y 143, and SVG puts pixel centres at +0.5, counting y
// down from the top: 286 - 143 - 0.5.
TEST(SvgPicture, OneLineAcrossThePaneWithoutAxes) {
  WireObject object{};
  const LineRecord line{-1000, 0, 0, 1000, 0, 0};
  appendLine(&object, &line);
  EXPECT_EQ(svgOfPicture(&object, nullptr, kDefaultPicture),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"434\" height=\"286\" viewBox=\"0 0 434 286\">\n"
            "<rect width=\"434\" height=\"286\" fill=\"#000000\"/>\n"
            "<path fill=\"none\" stroke=\"#ffffff\" stroke-width=\"1\" stroke-linecap=\"square\" "
            "d=\"M74.5 142.5L360.5 142.5\"/>\n"
            "</svg>\n");
  freeLines(&object);
}

// Axes first, X pink, Y cyan, Z yellow, then the object in white: one path
// per colour in that order, so the object lies over the axes.
TEST(SvgPicture, OnePathPerColourInTheOrderOfThePreview) {
  WireObject axes{};
  ASSERT_EQ(readObjectFile(SOURCE_DIR "/data/praxolin.dat", &axes, false, true), OBJ_OK);
  WireObject object{};
  ASSERT_EQ(readObjectFile(SOURCE_DIR "/examples/cube.lnz", &object, false, true), OBJ_OK);
  const std::string svg = svgOfPicture(&object, &axes, {30, 45, 0, 300, 200});
  EXPECT_NE(svg.find("width=\"300\" height=\"200\""), std::string::npos);
  EXPECT_EQ(strokesOf(svg), (std::vector<std::string>{"#ff00ff", "#00ffff", "#ffff00", "#ffffff"}));
  // One segment per line: the cube's twelve in the white path.
  const std::size_t white = svg.find("stroke=\"#ffffff\"");
  const std::string whitePath = svg.substr(white, svg.find('\n', white) - white);
  EXPECT_EQ(std::count(whitePath.begin(), whitePath.end(), 'M'), object.lineCount);
  freeLines(&axes);
  freeLines(&object);
}

// Whole degrees become the preview's angles: 90 degrees about Z is 1.5705
// radians, just short of a quarter turn, and the result is truncated, so the
// end point at x 143 (1000 at the pane's scale) turns to y 142, not 143.
TEST(SvgPicture, AnglesAreWholeDegreesAsThePreviewTakesThem) {
  WireObject object{};
  const LineRecord line{0, 0, 0, 1000, 0, 0};
  appendLine(&object, &line);
  const std::string svg = svgOfPicture(&object, nullptr, {0, 0, 90, 434, 286});
  EXPECT_NE(svg.find("d=\"M217.5 142.5L217.5 0.5\""), std::string::npos) << svg;
  freeLines(&object);
}

}  // namespace
