// The preview pane: what it draws, in which colours, and when it draws
// nothing but black.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "editor/editids.h"
#include "editor/tests/editor_session.h"
#include "tests/support/named_rows.h"
#include "platform/gpi.h"
#include "platform/testing/recording_ps.h"
#include "platform/image_ps.h"

namespace {

using ::PrintTo;

using Op = RecordingPresentationSpace::Op;

// Builds `count` different lines, line i running from (i, i, 0) to (i + 1, i + 1, 0). Zero gives a
// cleared object with no lines. The caller owns the result and gives it back with freeObject.
WireObject* objectOfLines(int count) {
  auto* object = new WireObject;
  clearObject(object);
  for (int i = 0; i < count; ++i) {
    const LineRecord line{i, i, 0, i + 1, i + 1, 0};
    appendLine(object, &line);
  }
  return object;
}

// drawAxes: five lines per colour at most, a colour set even when no line is
// left for it, nothing after the fifteenth line.
struct AxesCase {
  const char* name;
  int lines;
  std::vector<int> perColour;  // lines drawn after each of the three colours
};

class DrawAxes : public testing::TestWithParam<AxesCase> {};

TEST_P(DrawAxes, DrawsFiveLinesPerColourAtMost) {
  WireObject* axes = objectOfLines(GetParam().lines);
  RecordingPresentationSpace space;
  drawAxes(axes, &space);
  std::vector<LONG> colours;
  std::vector<int> perColour;
  // Each SetColor opens a new counter and each Line adds to the latest one, so a colour with no
  // lines leaves a 0. Seven lines give 5, 2, 0.
  for (const auto& call : space.calls) {
    if (call.op == Op::SetColor) {
      colours.push_back(call.color);
      perColour.push_back(0);
    } else if (call.op == Op::Line) {
      ++perColour.back();
    }
  }
  // Comparing the whole list fixes the order of the colours and that each is set exactly once,
  // with an empty object too.
  EXPECT_EQ(colours, (std::vector<LONG>{CLR_PINK, CLR_CYAN, CLR_YELLOW}));
  EXPECT_EQ(perColour, GetParam().perColour);
  freeObject(&axes);
}

// Seven ends inside the second colour, Fifteen fills all three exactly, and Twenty has five lines
// over that must not be drawn.
INSTANTIATE_TEST_SUITE_P(Counts, DrawAxes,
                         testing::Values(AxesCase{"Seven", 7, {5, 2, 0}}, AxesCase{"Fifteen", 15, {5, 5, 5}},
                                         AxesCase{"Twenty", 20, {5, 5, 5}}, AxesCase{"None", 0, {0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DrawAxes, NullObjectDrawsNothing) {
  RecordingPresentationSpace space;
  drawAxes(nullptr, &space);
  EXPECT_TRUE(space.calls.empty());
}

// In an image 200 rows high, y = 0 reads row 199. The mask drops the alpha byte so that the result
// compares equal to rgbOf, which masks the same way.
QRgb pixelAt(const QImage& image, LONG x, LONG y) {
  // Window coordinates have y upward; the image's rows run downward.
  return image.pixel(x, image.height() - 1 - y) & 0xFFFFFF;
}

QRgb rgbOf(LONG index) {
  QRgb rgb = 0;
  colorOfIndex(index, &rgb);
  return rgb & 0xFFFFFF;
}

TEST(Preview, ShowsTheAxesInTheirColoursAndTheLineUnderEditAtTheCentre) {
  EditorSession session;
  QImage image;
  session.run({}, [&](Driver& d) {
    // If the window never shows, the image stays null and the assertion after the run stops the
    // test before any pixel is counted.
    if (d.waitUntilShown()) image = d.paintPreview();
    d.quit();
  });
  ASSERT_FALSE(image.isNull());
  EXPECT_GT(countPixels(image, CLR_PINK), 50);
  EXPECT_GT(countPixels(image, CLR_CYAN), 50);
  EXPECT_GT(countPixels(image, CLR_YELLOW), 0);
  EXPECT_EQ(countPixels(image, CLR_WHITE), 0);
  EXPECT_EQ(countPixels(image, CLR_RED), 0);
  // The zero-length line under edit is one green pixel at the pane centre.
  EXPECT_EQ(countPixels(image, CLR_GREEN), 1);
  EXPECT_EQ(pixelAt(image, image.width() / 2, image.height() / 2), rgbOf(CLR_GREEN));
  EXPECT_EQ(pixelAt(image, 0, 0), rgbOf(CLR_BLACK));
}

TEST(Preview, SevenAxisLinesShowPinkAndCyanButNoYellow) {
  EditorSession session;
  const std::string axes = session.folder.file("praxolin.dat");
  {
    FILE* file = std::fopen(axes.c_str(), "wb");
    std::fputs("01_0000_0000_0000_00_00_00_00_0_N_\r\n", file);
    // Seven upright lines at x = -900, -850 and so on to -600. At five to a colour, pink takes
    // five and cyan two, which leaves none for yellow.
    for (int i = 0; i < 7; ++i)
      std::fprintf(file, "%+06d %+06d +00000 %+06d %+06d +00000_\r\n", -900 + i * 50, -900, -900 + i * 50, 900);
    std::fclose(file);
  }
  QImage image;
  session.run({}, [&](Driver& d) {
    if (d.waitUntilShown()) image = d.paintPreview();
    d.quit();
  });
  ASSERT_FALSE(image.isNull());
  EXPECT_GT(countPixels(image, CLR_PINK), 0);
  EXPECT_GT(countPixels(image, CLR_CYAN), 0);
  EXPECT_EQ(countPixels(image, CLR_YELLOW), 0);
}

TEST(Preview, TurningAndTurningBackGivesExactlyTheFirstPicture) {
  EditorSession session;
  QImage first, turned, back;
  session.run({session.example("house.lnz")}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    first = d.paintPreview();
    d.typeInto(IDC_ROTATE_X, "30");
    // Focus leaves the X field before each picture is taken, so the typed angle has been through
    // the field's loss of focus by then.
    d.focus(IDC_ROTATE_Y);
    turned = d.paintPreview();
    d.typeInto(IDC_ROTATE_X, "0");
    d.focus(IDC_ROTATE_Y);
    back = d.paintPreview();
    d.quit();
  });
  ASSERT_FALSE(first.isNull());
  EXPECT_GT(countPixels(first, CLR_WHITE), 100);
  EXPECT_NE(turned, first) << "the rotation must change the picture";
  // Equality to the pixel means that no rounding from the turn by 30 may remain in the coordinates
  // once the angle is 0 again.
  EXPECT_EQ(back, first);
}

TEST(Preview, SelectedLineIsRedOnlyWhileSelected) {
  EditorSession session;
  QImage none, selected;
  session.run({session.example("cube.lnz")}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    none = d.paintPreview();
    d.selectItem(3);
    selected = d.paintPreview();
    d.quit();
  });
  EXPECT_EQ(countPixels(none, CLR_RED), 0);
  EXPECT_GT(countPixels(selected, CLR_RED), 10);
}

// In an object of more items than 16 bits can number, the item selected is
// the line drawn red: every item is a short stub in a corner except the
// four below, which are long horizontal lines at heights of their own.
TEST(Preview, SelectedLineIsRedAtEveryIndexOfALargeObject) {
  constexpr LONG kItems = 70000;
  // The first and last items, and two where a 16-bit index goes wrong: 32768 would turn negative
  // as a signed value, 65536 would wrap to 0, and the last, 69999, to 4463.
  const LONG chosen[] = {0, 32768, 65536, kItems - 1};
  EditorSession session;
  const std::string path = session.folder.file("large.lnz");
  {
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fputs("01_0000_0000_0000_00_00_00_00_0_N_\r\n", file);
    for (LONG i = 0; i < kItems; ++i) {
      const LONG* at = std::find(std::begin(chosen), std::end(chosen), i);
      if (at != std::end(chosen)) {
        // The four heights are -600, -200, 200 and 600, so a wrapped index that reddens another of
        // these lines shows up on a different row.
        const LONG y = -600 + 400 * static_cast<LONG>(at - chosen);
        std::fprintf(file, "-00500 %+06d +00000 +00500 %+06d +00000_\r\n", y, y);
      } else {
        // The stubs all lie at y = -900, clear of the four rows, and are ten units long, too short
        // to pass for a selected line.
        std::fputs("-00900 -00900 +00000 -00890 -00900 +00000_\r\n", file);
      }
    }
    // Closing writes out what is still buffered, so the file is complete before the session opens
    // it.
    std::fclose(file);
  }
  struct Seen {
    LONG index;
    LONG row;            // the selected item's line, in window coordinates
    int redPixels;
    int redPixelsOffRow;
  };
  std::vector<Seen> seen;
  session.run({path}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    for (LONG index : chosen) {
      d.selectItem(index);
      const QImage image = d.paintPreview();
      // No image row is -1, so until the real row is read every red pixel would count as off the
      // row.
      Seen s{index, -1, 0, 0};
      // The paint wrote the whole object's window coordinates into the
      // display copy, line by line in the model's order.
      d.gui([&] {
        // The walk takes `index` steps from the head and must follow the paint. One end's y is
        // enough because the chosen lines are horizontal.
        const WireLine* display = editorState->objectDisplay->head;
        for (LONG i = 0; i < index; ++i) display = display->next;
        s.row = display->line.y1;
      });
      const QRgb red = rgbOf(CLR_RED);
      // Here y counts upward in window coordinates and pixelAt does the flip, so it can be
      // compared directly with the row.
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          if (pixelAt(image, x, y) == red) {
            ++s.redPixels;
            if (y != s.row) ++s.redPixelsOffRow;
          }
      seen.push_back(s);
    }
    d.quit();
  });
  // Without this, a window that never showed would leave the list empty and the loop below would
  // check nothing.
  ASSERT_EQ(seen.size(), 4u);
  for (const Seen& s : seen) {
    SCOPED_TRACE("item " + std::to_string(s.index));
    EXPECT_GT(s.redPixels, 50) << "the selected line is drawn red";
    EXPECT_EQ(s.redPixelsOffRow, 0) << "and no other";
  }
}

TEST(Preview, WhileBusyOnlyBlackIsPainted) {
  EditorSession session;
  QImage image;
  session.run({session.example("cube.lnz")}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    d.gui([] { editorState->busy = 1; });
    image = d.paintPreview();
    // The flag is cleared before quitting, so that it covers the one paint and not the editor's
    // ending.
    d.gui([] { editorState->busy = 0; });
    d.quit();
  });
  ASSERT_FALSE(image.isNull());
  // Every pixel is counted, so a single leftover from the cube or the axes fails the test.
  EXPECT_EQ(countPixels(image, CLR_BLACK), image.width() * image.height());
}

TEST(Preview, EraseBackgroundIsRefusedAndOtherMessagesReachTheStaticControl) {
  EditorSession session;
  // The starting values are not FALSE and differ from each other, so both checks fail if the calls
  // are never made.
  MRESULT erase = MRFROMLONG(7);
  MRESULT fromStatic = MRFROMLONG(7), direct = MRFROMLONG(8);
  session.run({}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    d.gui([&] {
      const HWND pane = editorState->previewWindow;
      erase = previewWindowProc(pane, WM_ERASEBACKGROUND, nullptr, nullptr);
      fromStatic = previewWindowProc(pane, WM_USER + 99, MPFROMLONG(1), MPFROMLONG(2));
      // The same message sent straight to the earlier procedure gives the answer that
      // previewWindowProc must pass on unchanged.
      direct = previousPreviewProc(pane, WM_USER + 99, MPFROMLONG(1), MPFROMLONG(2));
    });
    d.quit();
  });
  EXPECT_EQ(LONGFROMMR(erase), FALSE);
  EXPECT_EQ(fromStatic, direct);
}

}  // namespace
