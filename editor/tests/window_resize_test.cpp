// The main window resized as a window manager resizes it: the preview and
// the list take the room, the other controls keep their size and their
// distance from the top (the buttons from the bottom), the window never
// gets smaller than its template, the picture scales with the pane and is
// picked where it is drawn, and Save Position keeps the size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "editor/editids.h"
#include "editor/tests/editor_session.h"
#include "platform/image_ps.h"
#include "platform/profile.h"
#include "platform/testing/windows.h"
#include "tests/support/named_rows.h"

namespace {

using ::PrintTo;

// Sixty lines across, one above the other, then one up and down through
// the origin: more than the list shows at first.
std::string sixtyOneLines() {
  std::string text = "05_0100_0200_0300_10_20_30_07_2_Y_\r\n";
  char record[64];
  for (int i = 0; i < 60; ++i) {
    std::snprintf(record, sizeof record, "-00900 %+06d +00000 -00800 %+06d +00000_\r\n", 900 - 10 * i, 900 - 10 * i);
    text += record;
  }
  text += "+00000 -00800 +00000 +00000 +00800 +00000_\r\n";
  return text;
}

SWP placeOf(USHORT id) {
  SWP swp{};
  WinQueryWindowPos(WinWindowFromID(editorState->dialogWindow, id), &swp);
  return swp;
}

LONG rowsShown(Driver& d) {
  LONG shown = 0;
  const LONG count = d.itemCount();
  d.gui([&] {
    const HWND list = WinWindowFromID(editorState->dialogWindow, IDC_LINELIST);
    for (LONG i = 0; i < count; ++i)
      if (pmtest::listItemRow(list, i).widget) ++shown;
  });
  return shown;
}

struct Layout {
  SWP frame, preview, list, rotateX, endZ, add;
  RECTL client;
};

Layout layoutNow(Driver& d) {
  Layout layout{};
  d.gui([&] {
    WinQueryWindowPos(editorState->dialogWindow, &layout.frame);
    layout.preview = placeOf(IDC_PREVIEW);
    layout.list = placeOf(IDC_LINELIST);
    layout.rotateX = placeOf(IDC_ROTATE_X);
    layout.endZ = placeOf(IDC_END_Z);
    layout.add = placeOf(IDC_ADD);
    const QWidget* client = pmtest::widgetOf(editorState->previewWindow)->parentWidget();
    layout.client = RECTL{0, 0, client->width(), client->height()};
  });
  return layout;
}

// The window opens centred, a pixel wider and taller than its template,
// with the template's layout; it never gets smaller than the template.
struct ResizeCase {
  const char* name;
  int wider, taller;       // what the window manager asks for, from the first size
  LONG grown, heightened;  // what the window takes
  LONG roomX, roomY;       // what the preview and the list take of it
};

class WindowResize : public testing::TestWithParam<ResizeCase> {};

TEST_P(WindowResize, PreviewAndListTakeTheRoom) {
  const ResizeCase& c = GetParam();
  EditorSession session;
  std::ofstream(session.folder.file("lines.lnz"), std::ios::binary) << sixtyOneLines();
  Layout before{}, after{};
  LONG rowsBefore = 0, rowsAfter = 0;
  session.run({session.folder.file("lines.lnz")}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    before = layoutNow(d);
    rowsBefore = rowsShown(d);
    d.gui([&] {
      QWidget* frame = pmtest::widgetOf(editorState->dialogWindow);
      frame->resize(frame->width() + c.wider, frame->height() + c.taller);
    });
    d.settle();
    after = layoutNow(d);
    rowsAfter = rowsShown(d);
    d.quit();
  });
  const LONG listTaller = c.roomY / 2;
  EXPECT_EQ(after.frame.cx, before.frame.cx + c.grown);
  EXPECT_EQ(after.frame.cy, before.frame.cy + c.heightened);
  EXPECT_EQ(after.client.xRight - before.client.xRight, c.grown);
  EXPECT_EQ(after.client.yTop - before.client.yTop, c.heightened);
  // The preview and the list widen; the list takes half the new height.
  EXPECT_EQ(after.preview.cx, before.preview.cx + c.roomX);
  EXPECT_EQ(after.preview.cy, before.preview.cy + c.roomY - listTaller);
  EXPECT_EQ(after.preview.y, before.preview.y + listTaller);
  EXPECT_EQ(after.list.cx, before.list.cx + c.roomX);
  EXPECT_EQ(after.list.cy, before.list.cy + listTaller);
  EXPECT_EQ(after.list.y, before.list.y);
  if (listTaller > 0) {
    EXPECT_GT(rowsAfter, rowsBefore) << "the list shows as many rows as fit";
  } else {
    EXPECT_EQ(rowsAfter, rowsBefore);
  }
  // The other controls keep their size and move up with the top.
  for (const auto& [was, is] : {std::pair{before.rotateX, after.rotateX}, std::pair{before.endZ, after.endZ}}) {
    EXPECT_EQ(is.cx, was.cx);
    EXPECT_EQ(is.cy, was.cy);
    EXPECT_EQ(is.x, was.x);
    EXPECT_EQ(is.y, was.y + c.roomY);
  }
  EXPECT_EQ(after.add.x, before.add.x);
  EXPECT_EQ(after.add.y, before.add.y) << "the buttons stay at the bottom";
  EXPECT_EQ(after.add.cx, before.add.cx);
}

const ResizeCase kResizes[] = {
    {"Wider", 200, 0, 200, 0, 200, 0},
    {"Taller", 0, 150, 0, 150, 0, 150},
    {"Both", 121, 91, 121, 91, 121, 91},
    {"NeverSmallerThanTheTemplate", -100, -80, -1, -1, 0, 0},
    {"NarrowerKeepsTheTemplatesWidth", -50, 70, -1, 70, 0, 70},
};

INSTANTIATE_TEST_SUITE_P(Sizes, WindowResize, testing::ValuesIn(kResizes),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the one green pixel is, in pane coordinates.
POINTL greenPixel(const QImage& image) {
  QRgb green;
  colorOfIndex(CLR_GREEN, &green);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (green & 0xFFFFFF)) return {x, image.height() - 1 - y};
  return {-1, -1};
}

TEST(WindowResize, ThePictureScalesWithThePaneAndIsPickedWhereItIsDrawn) {
  EditorSession session;
  std::ofstream(session.folder.file("lines.lnz"), std::ios::binary) << sixtyOneLines();
  QImage before, after;
  RECTL paneBefore{}, paneAfter{};
  LONG picked = -2;
  session.run({session.folder.file("lines.lnz")}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    d.gui([&] { WinQueryWindowRect(editorState->previewWindow, &paneBefore); });
    before = d.paintPreview();
    d.gui([&] {
      QWidget* frame = pmtest::widgetOf(editorState->dialogWindow);
      frame->resize(frame->width() + 300, frame->height() + 240);
    });
    d.settle();
    d.gui([&] { WinQueryWindowRect(editorState->previewWindow, &paneAfter); });
    after = d.paintPreview();
    // The up-and-down line (the last item), a quarter of its length below
    // the centre, where the pane now draws it.
    const double fit = std::min(static_cast<double>(paneAfter.xRight) / paneBefore.xRight,
                                static_cast<double>(paneAfter.yTop) / paneBefore.yTop);
    const double scale = std::min(paneBefore.xRight, paneBefore.yTop) / 2000.0;
    QWidget* pane = nullptr;
    d.gui([&] { pane = pmtest::widgetOf(editorState->previewWindow); });
    const QPoint at(paneAfter.xRight / 2, pane->height() - 1 - static_cast<int>(paneAfter.yTop / 2 - 400 * scale * fit));
    d.gui([&] {
      QMouseEvent press(QEvent::MouseButtonPress, at, pane->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
      QMouseEvent release(QEvent::MouseButtonRelease, at, pane->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
      QApplication::sendEvent(pane, &press);
      QApplication::sendEvent(pane, &release);
    });
    d.settle();
    picked = d.selection();
    d.quit();
  });
  ASSERT_GT(paneAfter.yTop, paneBefore.yTop);
  EXPECT_EQ(after.width(), paneAfter.xRight) << "the picture fills the pane";
  // The pane's first centre goes to its centre now, up to the rounding of
  // the scaled picture's shift to whole pixels.
  const POINTL centre = greenPixel(after);
  EXPECT_NEAR(centre.x, paneAfter.xRight / 2, 1);
  EXPECT_NEAR(centre.y, paneAfter.yTop / 2, 1);
  EXPECT_GT(countPixels(after, CLR_WHITE), countPixels(before, CLR_WHITE)) << "the object drawn larger";
  EXPECT_EQ(picked, 60);
}

TEST(WindowResize, SavePositionKeepsTheSizeForTheNextStart) {
  EditorSession session;
  SWP atSave{};
  session.run({}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    d.gui([&] {
      SWP shown{};
      WinQueryWindowPos(editorState->dialogWindow, &shown);
      // Within the desktop, or the next start would centre it.
      WinSetWindowPos(editorState->dialogWindow, NULLHANDLE, 10, 12, shown.cx + 100, shown.cy + 60, SWP_MOVE | SWP_SIZE);
    });
    d.settle();
    d.gui([&] { WinQueryWindowPos(editorState->dialogWindow, &atSave); });
    d.command(IDM_SAVEPOS);
    d.quit();
  });
  const std::string profilePath = session.folder.file("config/praxolin/saver.ini");
  LONG saved[4] = {};
  ULONG size = sizeof saved;
  HINI profile = PrfOpenProfile(NULLHANDLE, profilePath.c_str());
  ASSERT_NE(profile, NULLHANDLE);
  ASSERT_TRUE(PrfQueryProfileData(profile, "PRAXOLIN", "WindowPos", saved, &size));
  PrfCloseProfile(profile);
  EXPECT_EQ(size, 16u) << "the same record: left, bottom, right, top";
  EXPECT_EQ(saved[2] - saved[0], atSave.cx);
  EXPECT_EQ(saved[3] - saved[1], atSave.cy);

  EditorSession next;
  std::filesystem::copy_file(profilePath, next.folder.file("saver.ini"));
  SWP placed{}, preview{};
  next.run({}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    d.gui([&] {
      WinQueryWindowPos(editorState->dialogWindow, &placed);
      preview = placeOf(IDC_PREVIEW);
    });
    d.quit();
  });
  expectPlacedAt(placed, saved);
  EXPECT_GT(preview.cx, 217) << "the preview took the room at the start too";
}

}  // namespace
