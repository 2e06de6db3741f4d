// The preview pane in a person's hands: dragging turns the object, a click
// picks a line, a double click edits it, the wheel and Ctrl++ / Ctrl+- /
// Ctrl+0 zoom, and with the pane focused the arrow keys turn it. Everything
// goes through the widget's own input events, as the desktop delivers them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "editor/editids.h"
#include "editor/tests/editor_session.h"
#include "model/view_scene.h"
#include "platform/image_ps.h"
#include "platform/testing/windows.h"
#include "tests/support/named_rows.h"

namespace {

using ::PrintTo;

// Pane coordinates (origin at the lower-left pixel, y upward) as the
// widget's.
QPoint widgetPoint(QWidget* pane, POINTL at) { return {at.x, pane->height() - 1 - at.y}; }

void sendMouse(Driver& d, QEvent::Type type, POINTL at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  d.gui([&] {
    QWidget* pane = pmtest::widgetOf(editorState->previewWindow);
    const QPointF local = widgetPoint(pane, at);
    QMouseEvent event(type, local, pane->mapToGlobal(local), button, held, modifiers);
    QApplication::sendEvent(pane, &event);
  });
  d.settle();
}

void drag(Driver& d, POINTL from, POINTL to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  sendMouse(d, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
  // Through a point half-way, as a real drag passes many.
  sendMouse(d, QEvent::MouseMove, {(from.x + to.x) / 2, (from.y + to.y) / 2}, Qt::NoButton, Qt::LeftButton, modifiers);
  sendMouse(d, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, modifiers);
  sendMouse(d, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
}

void click(Driver& d, POINTL at) {
  sendMouse(d, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  sendMouse(d, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

void doubleClick(Driver& d, POINTL at) {
  click(d, at);
  sendMouse(d, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
  sendMouse(d, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

void wheel(Driver& d, POINTL at, int distance) {
  d.gui([&] {
    QWidget* pane = pmtest::widgetOf(editorState->previewWindow);
    const QPointF local = widgetPoint(pane, at);
    QWheelEvent event(local, pane->mapToGlobal(local), QPoint(), QPoint(0, distance), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(pane, &event);
  });
  d.settle();
}

RECTL paneRect(Driver& d) {
  RECTL pane{};
  d.gui([&] { WinQueryWindowRect(editorState->previewWindow, &pane); });
  return pane;
}

struct Degrees {
  LONG x, y, z;
  bool operator==(const Degrees&) const = default;
};

Degrees rotation(Driver& d) { return {d.spinValue(IDC_ROTATE_X), d.spinValue(IDC_ROTATE_Y), d.spinValue(IDC_ROTATE_Z)}; }

// The angles the preview draws with, as whole degrees (they are set from
// whole degrees, so this is exact).
Degrees drawnAngles(Driver& d) {
  Degrees drawn{-1, -1, -1};
  d.gui([&] {
    const float angles[3] = {editorState->angleX, editorState->angleY, editorState->angleZ};
    LONG* out[3] = {&drawn.x, &drawn.y, &drawn.z};
    for (int axis = 0; axis < 3; ++axis)
      for (LONG degrees = 0; degrees < 360; ++degrees)
        if (angleFromDegrees(degrees) == angles[axis]) *out[axis] = degrees;
  });
  return drawn;
}

// ---- Dragging turns the object ----

struct DragCase {
  const char* name;
  POINTL move;  // from the pane centre, pane coordinates
  Qt::KeyboardModifiers modifiers;
  Degrees expected;
};

class PreviewDrag : public testing::TestWithParam<DragCase> {};

TEST_P(PreviewDrag, TurnsAndTheSpinButtonsFollow) {
  const DragCase& c = GetParam();
  EditorSession session;
  Degrees shown{}, drawn{};
  QImage before, after;
  session.run({session.example("house.lnz")}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    const RECTL pane = paneRect(d);
    const POINTL centre{pane.xRight / 2, pane.yTop / 2};
    before = d.paintPreview();
    drag(d, centre, {centre.x + c.move.x, centre.y + c.move.y}, c.modifiers);
    shown = rotation(d);
    drawn = drawnAngles(d);
    after = d.paintPreview();
    d.quit();
  });
  EXPECT_EQ(shown, c.expected);
  EXPECT_EQ(drawn, c.expected) << "the picture turns with the spin buttons";
  if (c.expected == Degrees{0, 0, 0}) {
    EXPECT_EQ(countPixels(after, CLR_RED), 0) << "a press that hardly moves picks nothing here";
  } else {
    EXPECT_NE(after, before);
  }
}

const DragCase kDrags[] = {
    {"AcrossTurnsAboutY", {30, 0}, Qt::NoModifier, {0, 30, 0}},
    {"LeftwardGoesRoundBelowZero", {-10, 0}, Qt::NoModifier, {0, 350, 0}},
    {"UpTurnsAboutXBackward", {0, 20}, Qt::NoModifier, {340, 0, 0}},
    {"DownTurnsAboutXForward", {0, -25}, Qt::NoModifier, {25, 0, 0}},
    {"AslantTurnsAboutBoth", {12, -7}, Qt::NoModifier, {7, 12, 0}},
    {"ShiftAcrossTurnsAboutZ", {15, 40}, Qt::ShiftModifier, {0, 0, 15}},
};

INSTANTIATE_TEST_SUITE_P(Moves, PreviewDrag, testing::ValuesIn(kDrags),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The keyboard turns the object too, and the angles go round ----

struct KeyCase {
  const char* name;
  USHORT focus;  // where the keys are typed
  std::string start;  // typed into the X rotation spin button first; "" for none
  std::vector<std::pair<int, int>> keys;  // Qt key, modifiers
  Degrees expected;
};

class RotationKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(RotationKeys, TurnAndGoRound) {
  const KeyCase& c = GetParam();
  EditorSession session;
  Degrees shown{}, drawn{};
  session.run({}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    if (!c.start.empty()) {
      d.typeInto(IDC_ROTATE_X, c.start);
      d.focus(IDC_START_X);
    }
    for (const auto& [key, modifiers] : c.keys) d.key(c.focus, key, modifiers);
    d.focus(IDC_START_X);  // the spin buttons take what they show on leaving
    shown = rotation(d);
    drawn = drawnAngles(d);
    d.quit();
  });
  EXPECT_EQ(shown, c.expected);
  EXPECT_EQ(drawn, c.expected);
}

const KeyCase kKeys[] = {
    {"RightTurnsAboutYByFive", IDC_PREVIEW, "", {{Qt::Key_Right, 0}, {Qt::Key_Right, 0}}, {0, 10, 0}},
    {"ShiftRightByOne", IDC_PREVIEW, "", {{Qt::Key_Right, Qt::ShiftModifier}}, {0, 1, 0}},
    {"LeftGoesRoundBelowZero", IDC_PREVIEW, "", {{Qt::Key_Left, 0}}, {0, 355, 0}},
    {"DownTurnsAboutX", IDC_PREVIEW, "", {{Qt::Key_Down, 0}}, {5, 0, 0}},
    {"UpGoesRoundBelowZero", IDC_PREVIEW, "", {{Qt::Key_Up, Qt::ShiftModifier}}, {359, 0, 0}},
    {"FromThreeFiftyEightPastTheTop", IDC_PREVIEW, "358", {{Qt::Key_Down, 0}}, {3, 0, 0}},
    // The rotation spin buttons go round as well.
    {"SpinButtonUpFromTheTopIsZero", IDC_ROTATE_X, "359", {{Qt::Key_Up, 0}}, {0, 0, 0}},
    {"SpinButtonDownFromZeroIsTheTop", IDC_ROTATE_X, "", {{Qt::Key_Down, 0}}, {359, 0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Keys, RotationKeys, testing::ValuesIn(kKeys),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PreviewFocus, ThePaneShowsWhenItHasTheFocus) {
  EditorSession session;
  QImage unfocused, focused, left;
  session.run({}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    unfocused = d.paintPreview();
    d.focus(IDC_PREVIEW);
    focused = d.paintPreview();
    d.focus(IDC_START_X);
    left = d.paintPreview();
    d.quit();
  });
  ASSERT_FALSE(focused.isNull());
  const QRgb frame = focused.pixel(0, 0);
  EXPECT_NE(frame, unfocused.pixel(0, 0));
  EXPECT_EQ(focused.pixel(focused.width() - 1, focused.height() - 1), frame) << "a frame all round";
  EXPECT_EQ(focused.pixel(focused.width() / 2, 0), frame);
  EXPECT_EQ(left, unfocused);
}

// ---- Zoom ----

// Where the one green pixel (the zero-length line under edit, drawn at the
// pane centre) is, in pane coordinates; (-1, -1) when there is not exactly
// one.
POINTL greenPixel(const QImage& image) {
  QRgb green;
  colorOfIndex(CLR_GREEN, &green);
  POINTL found{-1, -1};
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (green & 0xFFFFFF)) {
        found = {x, image.height() - 1 - y};
        ++count;
      }
  return count == 1 ? found : POINTL{-1, -1};
}

TEST(PreviewZoom, WheelZoomsAboutThePointerAndCtrlZeroFitsAgain) {
  EditorSession session;
  QImage first, zoomed, twice, keyIn, keyOut, fitted;
  RECTL pane{};
  session.run({}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    pane = paneRect(d);
    // Focused from the start, so every picture has the focus frame.
    d.focus(IDC_PREVIEW);
    first = d.paintPreview();
    wheel(d, {pane.xRight / 2 - 40, pane.yTop / 2 + 20}, 120);
    zoomed = d.paintPreview();
    wheel(d, {pane.xRight / 2 - 40, pane.yTop / 2 + 20}, 120);
    twice = d.paintPreview();
    d.key(IDC_PREVIEW, Qt::Key_0, Qt::ControlModifier);
    fitted = d.paintPreview();
    d.key(IDC_PREVIEW, Qt::Key_Plus, Qt::ControlModifier);
    keyIn = d.paintPreview();
    d.key(IDC_PREVIEW, Qt::Key_Minus, Qt::ControlModifier);
    keyOut = d.paintPreview();
    d.quit();
  });
  ASSERT_FALSE(first.isNull());
  const POINTL centre{pane.xRight / 2, pane.yTop / 2};
  ASSERT_EQ(greenPixel(first).x, centre.x);
  // The point under the pointer stays; the centre moves away from it by
  // the zoom: 1.25 per notch.
  const POINTL once = greenPixel(zoomed);
  EXPECT_EQ(once.x, centre.x + 10);
  EXPECT_EQ(once.y, centre.y - 5);
  // The shift is kept to whole pixels, so a second notch may land a pixel
  // off the exact point.
  const POINTL again = greenPixel(twice);
  EXPECT_NEAR(again.x, centre.x - 40 + 1.5625 * 40, 1.0);
  EXPECT_NEAR(again.y, centre.y + 20 - 1.5625 * 20, 1.0);
  EXPECT_GT(countPixels(twice, CLR_PINK), countPixels(first, CLR_PINK)) << "the axes drawn larger";
  // Ctrl+0 shows the first picture again; the keys zoom about the centre.
  EXPECT_EQ(fitted, first);
  EXPECT_EQ(greenPixel(keyIn).x, centre.x);
  EXPECT_NE(keyIn, first);
  EXPECT_EQ(keyOut, first);
}

// The zoom keys reach the preview wherever the focus is in the window, and
// leave the focused control as it was: a spin button still takes a typed
// minus sign as its own.
struct ZoomKeysCase {
  const char* name;
  USHORT focus;
};

class ZoomKeys : public testing::TestWithParam<ZoomKeysCase> {};

TEST_P(ZoomKeys, ZoomThePreviewFromAnyControl) {
  const ZoomKeysCase& c = GetParam();
  EditorSession session;
  int first = -1, in = -1, out = -1, shiftedIn = -1, fitted = -1;
  LONG valueBefore = 0, valueAfter = 0, typed = 0;
  session.run({session.example("house.lnz")}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    d.focus(c.focus);
    valueBefore = d.spinValue(IDC_START_X);
    // The picture's size shows in the length of its pink axis.
    first = countPixels(d.paintPreview(), CLR_PINK);
    d.key(c.focus, Qt::Key_Plus, Qt::ControlModifier);
    in = countPixels(d.paintPreview(), CLR_PINK);
    d.key(c.focus, Qt::Key_Minus, Qt::ControlModifier);
    d.key(c.focus, Qt::Key_Minus, Qt::ControlModifier);
    out = countPixels(d.paintPreview(), CLR_PINK);
    // Ctrl++ as a keyboard with + over = gives it: two steps in.
    d.key(c.focus, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    d.key(c.focus, Qt::Key_Equal, Qt::ControlModifier);
    shiftedIn = countPixels(d.paintPreview(), CLR_PINK);
    d.key(c.focus, Qt::Key_0, Qt::ControlModifier);
    fitted = countPixels(d.paintPreview(), CLR_PINK);
    valueAfter = d.spinValue(IDC_START_X);
    d.typeInto(IDC_START_X, "-7");
    d.focus(IDC_START_Y);
    typed = d.spinValue(IDC_START_X);
    d.quit();
  });
  ASSERT_GT(first, 0);
  EXPECT_GT(in, first) << "Ctrl++ zoomed in";
  EXPECT_LT(out, first) << "Ctrl+- zoomed out";
  EXPECT_EQ(shiftedIn, in) << "Ctrl+Shift++ and Ctrl+= each zoomed in a step, back to Ctrl++'s picture";
  EXPECT_EQ(fitted, first) << "Ctrl+0 shows the whole picture again";
  EXPECT_EQ(valueAfter, valueBefore) << "the keys typed nothing into a spin button";
  EXPECT_EQ(typed, -7) << "a spin button still takes a minus sign";
}

INSTANTIATE_TEST_SUITE_P(Focus, ZoomKeys,
                         testing::Values(ZoomKeysCase{"Preview", IDC_PREVIEW}, ZoomKeysCase{"StartX", IDC_START_X},
                                         ZoomKeysCase{"RotateY", IDC_ROTATE_Y}, ZoomKeysCase{"List", IDC_LINELIST},
                                         ZoomKeysCase{"AddButton", IDC_ADD}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Picking ----

// Two lines that cross at the origin, a third one apart: A across, B up and
// down, C short and high up; in this order in the file and the list.
const std::string kCross =
    "05_0100_0200_0300_10_20_30_07_2_Y_\r\n"
    "-00800 +00000 +00000 +00800 +00000 +00000_\r\n"
    "+00000 -00800 +00000 +00000 +00800 +00000_\r\n"
    "+00200 +00900 +00000 +00600 +00900 +00000_\r\n";

struct PickCase {
  const char* name;
  double x, y;  // where the click is, in user coordinates of the object
  LONG offset;  // pixels added to the click across
  LONG selected;
};

class PreviewPick : public testing::TestWithParam<PickCase> {};

TEST_P(PreviewPick, ClickSelectsTheLineUnderThePointer) {
  const PickCase& c = GetParam();
  EditorSession session;
  std::ofstream(session.folder.file("cross.lnz"), std::ios::binary) << kCross;
  LONG selected = -2;
  int red = -1;
  session.run({session.folder.file("cross.lnz")}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    const RECTL pane = paneRect(d);
    const double scale = std::min(pane.xRight, pane.yTop) / 2000.0;
    const POINTL at{static_cast<LONG>(pane.xRight / 2 + c.x * scale) + c.offset,
                    static_cast<LONG>(pane.yTop / 2 + c.y * scale)};
    click(d, at);
    selected = d.selection();
    red = countPixels(d.paintPreview(), CLR_RED);
    d.quit();
  });
  EXPECT_EQ(selected, c.selected);
  if (c.selected >= 0) {
    EXPECT_GT(red, 10) << "the picked line is drawn red";
  } else {
    EXPECT_EQ(red, 0);
  }
}

const PickCase kPicks[] = {
    {"OnTheAcrossLine", 500, 0, 0, 0},
    {"OnTheUpLine", 0, -500, 0, 1},
    {"ThreePixelsBesideTheUpLine", 0, -500, 3, 1},
    {"WhereTheyCrossTheFirstInTheListWins", 0, 0, 0, 0},
    {"OnTheShortLine", 400, 900, 0, 2},
    {"BeyondTheShortLinesEnd", 800, 900, 0, -1},
    {"FarFromEveryLine", 500, 500, 0, -1},
};

INSTANTIATE_TEST_SUITE_P(Clicks, PreviewPick, testing::ValuesIn(kPicks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PreviewPick, AZoomedPictureIsPickedWhereItIsDrawn) {
  EditorSession session;
  std::ofstream(session.folder.file("cross.lnz"), std::ios::binary) << kCross;
  LONG selected = -2;
  session.run({session.folder.file("cross.lnz")}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    const RECTL pane = paneRect(d);
    const POINTL centre{pane.xRight / 2, pane.yTop / 2};
    // Two notches about the centre: the up line's point 30 pixels below the
    // centre is drawn 30 x 1.5625 below it.
    wheel(d, centre, 240);
    click(d, {centre.x, centre.y - static_cast<LONG>(std::lround(30 * 1.5625))});
    selected = d.selection();
    d.quit();
  });
  EXPECT_EQ(selected, 1);
}

TEST(PreviewPick, DoubleClickStartsEditOnTheLine) {
  EditorSession session;
  std::ofstream(session.folder.file("cross.lnz"), std::ios::binary) << kCross;
  std::vector<std::string> list;
  LineRecord edited{};
  session.run({session.folder.file("cross.lnz")}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    const RECTL pane = paneRect(d);
    const double scale = std::min(pane.xRight, pane.yTop) / 2000.0;
    doubleClick(d, {pane.xRight / 2, static_cast<LONG>(pane.yTop / 2 - 500 * scale)});
    for (LONG i = 0; i < d.itemCount(); ++i) list.push_back(d.itemText(i));
    edited = {d.spinValue(IDC_START_X), d.spinValue(IDC_START_Y), d.spinValue(IDC_START_Z),
              d.spinValue(IDC_END_X),   d.spinValue(IDC_END_Y),   d.spinValue(IDC_END_Z)};
    d.quit();
  });
  EXPECT_EQ(list, (std::vector<std::string>{"( -0800, +0000, +0000 ) - ( +0800, +0000, +0000 )",
                                            "( +0200, +0900, +0000 ) - ( +0600, +0900, +0000 )"}));
  const LineRecord up{0, -800, 0, 0, 800, 0};
  EXPECT_EQ(std::vector<LONG>({edited.x1, edited.y1, edited.z1, edited.x2, edited.y2, edited.z2}),
            std::vector<LONG>({up.x1, up.y1, up.z1, up.x2, up.y2, up.z2}));
}

}  // namespace
