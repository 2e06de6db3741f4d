// The converter's PNG pixels are the editor's: the real editor, run
// in-process, opens an object and turns it, and its preview pane's backing
// image must equal the converter's picture of the same file at the pane's
// size and the same angles, but for the line under edit, which only the
// editor has.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "editor/editids.h"
#include "editor/tests/editor_session.h"
#include "model/object_file.h"
#include "platform/image_ps.h"
#include "tests/support/named_rows.h"
#include "tools/convert/png_export.h"

namespace {

using ::PrintTo;

// Each row: the object and the three angles typed into the rotation spin
// buttons (none typed when all are 0).
struct MatchCase {
  const char* name;
  const char* example;
  std::int32_t degrees[3];
};

class PreviewMatch : public testing::TestWithParam<MatchCase> {};

TEST_P(PreviewMatch, PngEqualsTheEditorsPreview) {
  const MatchCase& c = GetParam();
  // The editor gets a copy: a fault of its own could never save over the
  // shipped example.
  EditorSession session;
  const std::string file = session.example(c.example);
  QImage preview;
  session.run({file}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    const USHORT spins[3] = {IDC_ROTATE_X, IDC_ROTATE_Y, IDC_ROTATE_Z};
    for (int axis = 0; axis < 3; ++axis) {
      if (c.degrees[axis] == 0) continue;
      d.typeInto(spins[axis], std::to_string(c.degrees[axis]));
      d.focus(IDC_LINELIST);
    }
    preview = d.paintPreview();
    d.close();
  });
  ASSERT_FALSE(preview.isNull()) << "the editor did not show its preview";

  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string text = bytes.str();
  WireObject object{}, axes{};
  ASSERT_EQ(readObjectBytes(text.data(), text.size(), &object, false, true), OBJ_OK);
  ASSERT_EQ(readObjectFile(session.folder.file("praxolin.dat").c_str(), &axes, false, true), OBJ_OK);
  QImage picture = imageOfPicture(&object, &axes, {c.degrees[0], c.degrees[1], c.degrees[2], preview.width(),
                                                   preview.height()});
  freeLines(&object);
  freeLines(&axes);

  // The editor's line under edit, from the origin to the origin, is one
  // green pixel at the pane centre (window y counts up from the bottom row).
  QRgb green = 0;
  colorOfIndex(CLR_GREEN, &green);
  picture.setPixel(preview.width() / 2, preview.height() - 1 - preview.height() / 2, green);

  ASSERT_EQ(picture.size(), preview.size());
  int differing = 0;
  for (int y = 0; y < preview.height(); ++y)
    for (int x = 0; x < preview.width(); ++x)
      if ((picture.pixel(x, y) & 0xFFFFFF) != (preview.pixel(x, y) & 0xFFFFFF)) ++differing;
  EXPECT_EQ(differing, 0);
  EXPECT_GT(countPixels(preview, CLR_WHITE), 100) << "the object must be in the picture";
  EXPECT_GT(countPixels(preview, CLR_PINK), 50) << "the axes must be in the picture";
}

INSTANTIATE_TEST_SUITE_P(Angles, PreviewMatch,
                         testing::Values(MatchCase{"HouseUnturned", "house.lnz", {0, 0, 0}},
                                         MatchCase{"HouseTurnedAboutEveryAxis", "house.lnz", {30, 45, 300}},
                                         MatchCase{"StarSteeplyTurned", "star.lnz", {100, 200, 17}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
