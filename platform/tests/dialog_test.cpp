// Dialogs from templates: placement in dialog units, texts, tab order,
// visibility, the modal loop, menus, icons, the task list and geometry.
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>
#include <QPushButton>
#include <cstring>

#include "controls/dialog_units.h"
#include "controls/frame_widget.h"
#include "controls/pointers.h"
#include "platform/tests/window_fixture.h"

namespace testing_windows {
namespace {

// Exercises dialogs built from templates on both sides at once: the tests act through the window
// API and then compare what that API reports with the state of the Qt widget behind the same
// handle. control() turns a template id into a handle and widgetOf() turns a handle into its
// widget. The API measures from the bottom and Qt from the top, so several checks convert between
// the two. Posted messages and queued clicks take effect only once the event loop runs, which is
// why pump() precedes many checks. The window procedures have no context argument of their own, so
// they report back through variables outside the tests.
struct PlacementCase {
  const char* name;
  USHORT id;
  SHORT x, y, cx, cy;  // dialog units, as in the test template
};

class ControlPlacementTest : public WindowTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(ControlPlacementTest, ControlSitsAtItsTemplatePositionMeasuredFromTheBottom) {
  HWND dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, nullptr, NULLHANDLE, kDialog, nullptr);
  const PlacementCase& expected = GetParam();
  // Expected pixels are computed with the same conversion that depends on the dialog font, so the
  // test holds for whatever font is in use.
  const pmwin::DialogUnits units = pmwin::dialogUnits();
  SWP swp{};
  ASSERT_TRUE(WinQueryWindowPos(control(dialog, expected.id), &swp));
  EXPECT_EQ(swp.x, units.toPixelsX(expected.x));
  EXPECT_EQ(swp.y, units.toPixelsY(expected.y));
  EXPECT_EQ(swp.cx, units.toPixelsX(expected.cx));
  EXPECT_EQ(swp.cy, units.toPixelsY(expected.cy));
  // In Qt's top-down terms the control's top lies cy above its bottom.
  QWidget* widget = widgetOf(control(dialog, expected.id));
  EXPECT_EQ(widget->y(), widget->parentWidget()->height() - swp.y - swp.cy);
}

// Each y is the bottom edge. The Label starts 80 units up and is 8 high, so its top is 88 units
// above the bottom, which leaves 12 units over it in a dialog 100 units high.
const PlacementCase kPlacements[] = {
    {"Label", kLabel, 4, 80, 40, 8},
    {"Pane", kPane, 100, 40, 80, 50},
    {"List", kList, 4, 4, 90, 30},
    {"Button", kButton, 100, 4, 40, 14},
};

// The row names become part of the test names, so each must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Controls, ControlPlacementTest, ::testing::ValuesIn(kPlacements),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, DialogUnitsFollowTheDialogFont) {
  const pmwin::DialogUnits units = pmwin::dialogUnits();
  const QFontMetrics metrics(pmwin::dialogFont());
  // Four horizontal units make one average character width and eight vertical units one character
  // height. The inputs 8 and 16 are whole multiples of these, so rounding cannot blur the result.
  EXPECT_EQ(units.toPixelsX(8), 2 * metrics.averageCharWidth());
  EXPECT_EQ(units.toPixelsY(16), 2 * metrics.height());
  HWND dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, nullptr, NULLHANDLE, kDialog, nullptr);
  RECTL rect{};
  ASSERT_TRUE(WinQueryWindowRect(dialog, &rect));
  // A window's own rectangle starts at 0,0, so its right and top edges are directly the width and
  // height of the 200 by 100 unit template.
  EXPECT_EQ(rect.xRight, units.toPixelsX(200));
  EXPECT_EQ(rect.yTop, units.toPixelsY(100));
}

TEST_F(WindowTest, TextsKeepMnemonicsAndLiteralAmpersands) {
  HWND dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, nullptr, NULLHANDLE, kDialog, nullptr);
  auto* button = dynamic_cast<QPushButton*>(widgetOf(control(dialog, kButton)));
  ASSERT_NE(button, nullptr);
  // The tilde that marks the mnemonic becomes Qt's ampersand, and the literal ampersand is
  // doubled, because Qt would otherwise take it for a mnemonic too.
  EXPECT_EQ(button->text(), QStringLiteral("&Push && Pull"));
  char text[64];
  // The text comes back in template form, and the result counts its characters without the closing
  // zero: "~Push & Pull" has 12.
  EXPECT_EQ(WinQueryWindowText(control(dialog, kButton), sizeof text, text), 12);
  EXPECT_STREQ(text, "~Push & Pull");
  auto* label = dynamic_cast<QLabel*>(widgetOf(control(dialog, kLabel)));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 0, 255));
  // A length of 5 leaves room for four characters and the closing zero.
  EXPECT_EQ(WinQueryWindowText(dialog, 5, text), 4);
  EXPECT_STREQ(text, "Test");
}

TEST_F(WindowTest, TabFollowsTemplateOrderOfTabStops) {
  HWND dialog = openDialog();
  // Tab moves relative to the current focus, so the walk needs a known start. From kSpinA, four
  // steps visit three other controls and wrap round to it.
  WinSetFocus(HWND_DESKTOP, control(dialog, kSpinA));
  pump();
  std::vector<HWND> visited;
  for (int i = 0; i < 4; ++i) {
    // The focused widget is looked up anew in each round, since the previous Tab has moved the
    // focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    pump();
    visited.push_back(WinQueryFocus(HWND_DESKTOP));
  }
  EXPECT_EQ(visited, (std::vector<HWND>{control(dialog, kList), control(dialog, kButton), control(dialog, kSpinB),
                                         control(dialog, kSpinA)}));
}

// Both loads pass the same arguments except for the template, and nothing here shows a window
// afterwards, so the difference in visibility comes from the template alone.
TEST_F(WindowTest, TemplateVisibilityDecidesWhetherLoadShows) {
  HWND hidden = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, nullptr, NULLHANDLE, kDialog, nullptr);
  HWND shown = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, nullptr, NULLHANDLE, kVisibleDialog, nullptr);
  EXPECT_FALSE(WinIsWindowVisible(hidden));
  EXPECT_TRUE(WinIsWindowVisible(shown));
  EXPECT_EQ(WinLoadDlg(HWND_DESKTOP, NULLHANDLE, nullptr, NULLHANDLE, 4242, nullptr), NULLHANDLE);
}

// Dismisses the dialog from within its own initialization, which runs before WinLoadDlg returns.
// All other messages get the default handling.
MRESULT dismissOnInit(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    WinDismissDlg(hwnd, DID_CANCEL);
    return MRFROMLONG(FALSE);
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

TEST_F(WindowTest, DialogDismissedWhileInitializingIsNotShownByLoad) {
  // The template asks to be visible, so only the early dismissal can keep the dialog hidden.
  // Dismissing does not destroy it: the handle must still be valid.
  HWND dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, dismissOnInit, NULLHANDLE, kVisibleDialog, nullptr);
  ASSERT_TRUE(WinIsWindow(hab_, dialog));
  EXPECT_FALSE(WinIsWindowVisible(dialog));
}

TEST_F(WindowTest, DialogGoesWithTheWindowItIsAChildOf) {
  HWND parent = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, recordingDialogProc, NULLHANDLE, kDialog, nullptr);
  HWND child = WinLoadDlg(parent, NULLHANDLE, recordingDialogProc, NULLHANDLE, kVisibleDialog, nullptr);
  ASSERT_NE(child, NULLHANDLE);
  // QPointer turns null when the widget is deleted, so it can be examined after the window is
  // destroyed, when a plain pointer might dangle.
  QPointer<QWidget> childFrame = widgetOf(child);
  ASSERT_TRUE(childFrame && childFrame->isVisible());
  ASSERT_TRUE(WinDestroyWindow(parent));
  EXPECT_FALSE(WinIsWindow(hab_, child));
  // Its frame, a window of its own on the screen, goes too.
  EXPECT_TRUE(childFrame.isNull() || !childFrame->isVisible());
  // The handle is invalid as soon as WinDestroyWindow returns, but the widget may outlive it,
  // hidden, until this call. That is why the check before it accepts either state and the one
  // after it demands a null pointer.
  pmwin::deleteRetiredWidgets();  // as the message loop does
  EXPECT_TRUE(childFrame.isNull());
}

TEST_F(WindowTest, DefaultDialogProcedureDismissesOnlyOnOkAndCancel) {
  HWND dialog = openDialog();
  // mp1 carries the command id and mp2 its source. WinSendMsg returns only after the procedure has
  // handled the message, so the visibility can be checked without pump().
  WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(kButton), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
  EXPECT_TRUE(WinIsWindowVisible(dialog));
  WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
  EXPECT_FALSE(WinIsWindowVisible(dialog));
  EXPECT_TRUE(WinIsWindow(hab_, dialog));  // a modeless dialog is only hidden
}

// Set by the test before WinDlgBox starts, because pressOkOnInit needs the owner's handle and gets
// only its own window.
HWND modalOwner = NULLHANDLE;
// Starts as TRUE, the failing value, so the test also fails if no WM_COMMAND ever reaches the
// procedure.
BOOL ownerEnabledDuringModal = TRUE;

MRESULT pressOkOnInit(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Sampled before WinDefDlgProc handles the command and dismisses the dialog, so the owner is
  // seen as it is while the modal loop still runs.
  if (msg == WM_COMMAND) ownerEnabledDuringModal = WinIsWindowEnabled(modalOwner);
  if (msg == WM_INITDLG) {
    // The OK button's click arrives as a posted WM_COMMAND in the modal loop.
    auto record = pmwin::findWindow(WinWindowFromID(hwnd, DID_OK));
    // The queued call delays the click until the event loop runs. A direct call would press the
    // button in the middle of WM_INITDLG.
    QMetaObject::invokeMethod(record->widget.data(), "click", Qt::QueuedConnection);
    return MRFROMLONG(FALSE);
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

TEST_F(WindowTest, DlgBoxRunsModalWithOwnerDisabledAndReturnsDismissResult) {
  modalOwner = openDialog();
  // Blocks until the dialog is dismissed. The result is the id of the button that pressOkOnInit
  // clicked, passed on by the default procedure.
  const ULONG result = WinDlgBox(HWND_DESKTOP, modalOwner, pressOkOnInit, NULLHANDLE, kVisibleDialog, nullptr);
  EXPECT_EQ(result, DID_OK);
  EXPECT_FALSE(ownerEnabledDuringModal);
  EXPECT_TRUE(WinIsWindowEnabled(modalOwner));
  // With an unknown template there is no dialog to run, so the call returns at once with
  // DID_ERROR.
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, modalOwner, nullptr, NULLHANDLE, 4242, nullptr), DID_ERROR);
}

TEST_F(WindowTest, MenuGrowsFrameAndPostsCommandsToIt) {
  HWND dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, recordingDialogProc, NULLHANDLE, kDialog, nullptr);
  SWP before{};
  WinQueryWindowPos(dialog, &before);
  QWidget* client = static_cast<pmwin::DialogFrame*>(widgetOf(dialog))->client();
  // Taken before the menu exists, to show later that the menu adds its height to the frame and
  // takes none from the client area.
  const QSize clientBefore = client->size();

  HWND menu = WinLoadMenu(dialog, NULLHANDLE, kMenu);
  ASSERT_NE(menu, NULLHANDLE);
  // Tells the frame that its menu has changed. The new frame size is read only after this.
  WinSendMsg(dialog, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), nullptr);
  SWP after{};
  WinQueryWindowPos(dialog, &after);
  auto* bar = static_cast<QMenuBar*>(widgetOf(menu));
  EXPECT_EQ(client->size(), clientBefore);
  // With a bar 20 pixels high, a frame of 200 becomes 220 while the client keeps its size.
  EXPECT_EQ(after.cy, before.cy + bar->height());
  EXPECT_GT(bar->height(), 0);
  EXPECT_EQ(after.y, before.y);  // grown upward, bottom edge kept

  const QList<QAction*> pulldowns = bar->actions();
  ASSERT_EQ(pulldowns.size(), 1);
  EXPECT_EQ(pulldowns[0]->text(), QStringLiteral("&File"));
  const QList<QAction*> items = pulldowns[0]->menu()->actions();
  ASSERT_EQ(items.size(), 3);
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_EQ(items[2]->text(), QStringLiteral("E&xit"));
  // Drops what loading and updating recorded, since the whole trace is compared below and one
  // extra entry would fail it.
  trace().clear();
  items[2]->trigger();
  // The command is posted to the frame, so it reaches recordingDialogProc only when the queue is
  // worked off.
  pump();
  EXPECT_EQ(trace(), std::vector<std::string>{"WM_COMMAND 603 from menu"});
}

TEST_F(WindowTest, MenuShowsTheShortcutAfterATabWithoutTakingTheKey) {
  // Registered under an id of its own, so that the kMenu template the other tests load stays as it
  // is.
  registerMenuTemplate(NULLHANDLE, {kMenu + 10, {menuSubmenu(kMenuFile, "~File", {menuCommand(kMenuOpen, "~Open...\tCtrl+O")})}});
  HWND dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, recordingDialogProc, NULLHANDLE, kDialog, nullptr);
  HWND menu = WinLoadMenu(dialog, NULLHANDLE, kMenu + 10);
  ASSERT_NE(menu, NULLHANDLE);
  const QAction* open = static_cast<QMenuBar*>(widgetOf(menu))->actions()[0]->menu()->actions()[0];
  // Qt's menus show what follows the tab in the shortcut column; the key
  // itself belongs to the frame's accelerator table.
  EXPECT_EQ(open->text(), QStringLiteral("&Open...\tCtrl+O"));
  // A shortcut set on the action would make Qt act on the key itself.
  EXPECT_TRUE(open->shortcut().isEmpty());
}

// Items are found by id, in the pull-downs only when asked to; disabling
// one greys it (its action is disabled) and touches no other item.
TEST_F(WindowTest, MenuItemAttributesDisableAndEnableOneItem) {
  HWND dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, recordingDialogProc, NULLHANDLE, kDialog, nullptr);
  HWND menu = WinLoadMenu(dialog, NULLHANDLE, kMenu);
  ASSERT_NE(menu, NULLHANDLE);
  const QList<QAction*> items = static_cast<QMenuBar*>(widgetOf(menu))->actions()[0]->menu()->actions();
  QAction* open = items[0];
  QAction* exit = items[2];

  // mp1 holds the item id and whether pull-downs are searched too; mp2 holds the mask of
  // attributes to change and their new values. With FALSE only the bar's own items count, so the
  // call fails and changes nothing.
  EXPECT_FALSE(WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(kMenuOpen, FALSE),
                          MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED)))
      << "a pull-down's item is not on the bar itself";
  EXPECT_TRUE(open->isEnabled());

  EXPECT_TRUE(WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(kMenuOpen, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED)));
  EXPECT_FALSE(open->isEnabled());
  EXPECT_TRUE(exit->isEnabled());
  // The query returns the attribute bits picked by the mask, so a disabled item gives MIA_DISABLED
  // itself and an enabled one 0.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(kMenuOpen, TRUE), MPFROMSHORT(MIA_DISABLED))),
            static_cast<SHORT>(MIA_DISABLED));
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(kMenuExit, TRUE), MPFROMSHORT(MIA_DISABLED))),
            0);

  // A mask without the attribute leaves it as it is.
  EXPECT_TRUE(WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(kMenuOpen, TRUE), MPFROM2SHORT(0, 0)));
  EXPECT_FALSE(open->isEnabled());
  // The attribute is in the mask but its new value is 0, so it is cleared. Compare the call
  // before, where the empty mask changed nothing.
  EXPECT_TRUE(WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(kMenuOpen, TRUE), MPFROM2SHORT(MIA_DISABLED, 0)));
  EXPECT_TRUE(open->isEnabled());
  EXPECT_FALSE(WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(4242, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED)));
}

// The title as the desktop shows it, for a title text and a mark state.
struct TitleCase {
  const char* name;
  // May contain "[*]", Qt's placeholder for the modified mark.
  const char* text;
  BOOL marked;
  const char* shown;
};

class TitleMarkTest : public WindowTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(TitleMarkTest, PlaceholderShowsTheMarkOnlyWhileMarked) {
  const TitleCase& c = GetParam();
  HWND dialog = openDialog();
  ASSERT_TRUE(WinSetWindowText(dialog, c.text));
  EXPECT_TRUE(WinSendMsg(dialog, WM_SETTITLEMARK, MPFROMLONG(c.marked), nullptr));
  pump();
  // The native window's title has the placeholder resolved, whereas QWidget::windowTitle() returns
  // it as set. windowHandle() is null until the native window has been created, so the dialog must
  // be open here.
  EXPECT_EQ(widgetOf(dialog)->windowHandle()->title(), QString::fromUtf8(c.shown));
  char text[64];
  WinQueryWindowText(dialog, sizeof text, text);
  EXPECT_STREQ(text, c.text) << "the text keeps its placeholder";
}

// The last row is marked but offers no placeholder, so there is nowhere to put the asterisk and
// the title stays unchanged.
const TitleCase kTitles[] = {
    {"Marked", "Editor - cube.lnz[*]", TRUE, "Editor - cube.lnz*"},
    {"Unmarked", "Editor - cube.lnz[*]", FALSE, "Editor - cube.lnz"},
    {"NoPlaceholder", "Editor - cube.lnz", TRUE, "Editor - cube.lnz"},
};

INSTANTIATE_TEST_SUITE_P(Titles, TitleMarkTest, ::testing::ValuesIn(kTitles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, DestroyedMenuLeavesTheFrameWithoutMenu) {
  HWND dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, recordingDialogProc, NULLHANDLE, kDialog, nullptr);
  SWP before{};
  WinQueryWindowPos(dialog, &before);
  HWND menu = WinLoadMenu(dialog, NULLHANDLE, kMenu);
  ASSERT_NE(menu, NULLHANDLE);
  // Lets the frame grow for the menu first, so that the final height check proves it shrinks back
  // and not merely that it never grew.
  WinSendMsg(dialog, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), nullptr);
  ASSERT_TRUE(WinDestroyWindow(menu));
  // Deletes the destroyed menu's widget now, so a pointer the frame still held to it would show up
  // in the next check.
  pmwin::deleteRetiredWidgets();  // as the message loop does
  auto* frame = static_cast<pmwin::DialogFrame*>(widgetOf(dialog));
  // The frame must not keep the deleted menu bar.
  ASSERT_EQ(frame->menuBar(), nullptr);
  // The second update lays the frame out without a menu, which must bring it back to the height it
  // had before loading.
  WinSendMsg(dialog, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), nullptr);
  SWP after{};
  WinQueryWindowPos(dialog, &after);
  EXPECT_EQ(after.cy, before.cy);
  // A new menu can be loaded into the frame again.
  EXPECT_NE(WinLoadMenu(dialog, NULLHANDLE, kMenu), NULLHANDLE);
}

TEST_F(WindowTest, IconTemplateDigitsPickColoursAndDotsAreTransparent) {
  const IconTemplate* icon = findIconTemplate(NULLHANDLE, kIcon);
  ASSERT_NE(icon, nullptr);
  const QImage image = pmwin::iconImage(*icon);
  EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(1, 0), qRgb(255, 0, 0));
  // Only the alpha is compared, since the colour of a fully transparent pixel has no visible
  // meaning.
  EXPECT_EQ(qAlpha(image.pixel(2, 0)), 0);
  EXPECT_EQ(image.pixel(3, 0), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(0, 1), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(2, 1), qRgb(255, 255, 0));
}

// A drawing of a box of 10 units: a white line across the middle and a red
// one up the right, on dark blue.
IconTemplate drawnIcon() {
  // The pixel rows are left empty, so the icon exists only as a drawing: background colour '1',
  // line width 2, then each line as two end points and a colour digit. The tests below expect dark
  // blue for '1', white for 'F' and red for 'C'.
  return {kIcon + 1, 10, 10, {5, 5}, {}, '1', 2.0, {{2, 5, 8, 5, 'F'}, {8, 2, 8.5, 8, 'C'}}};
}

struct IconSizeCase {
  const char* name;
  int size;
};

// GoogleTest finds this overload by the argument's type and prints the row's name in failure
// messages instead of its raw bytes.
void PrintTo(const IconSizeCase& row, std::ostream* out) { *out << row.name; }

class DrawnIcon : public testing::TestWithParam<IconSizeCase> {};

TEST_P(DrawnIcon, IsDrawnSharpAtTheSizeAskedFor) {
  const int size = GetParam().size;
  // Pixels per drawing unit, kept as a fraction because 256 pixels give 25.6.
  const double unit = size / 10.0;
  const QImage image = pmwin::iconImage(drawnIcon(), QSize(size, size));
  ASSERT_EQ(image.size(), QSize(size, size));
  // Takes drawing units and truncates to a pixel. At size 40 a unit is 4 pixels, so (8.2, 3) reads
  // pixel (32, 12).
  auto at = [&](double x, double y) {
    return image.pixel(static_cast<int>(x * unit), static_cast<int>(y * unit));
  };
  // The line runs along y = 5 and is 2 thick, so it covers 4 to 6 and this point lies in its
  // middle, away from blended edges.
  EXPECT_EQ(at(4, 5), qRgb(255, 255, 255)) << "on the white line";
  EXPECT_EQ(at(8.2, 3), qRgb(255, 0, 0)) << "on the red line";
  EXPECT_EQ(at(3, 8), qRgb(0, 0, 128)) << "the background";
  // Compared with the background instead of with 0, because at 10 pixels the rounding cuts away
  // only part of the corner pixel.
  EXPECT_LT(qAlpha(image.pixel(0, 0)), qAlpha(at(3, 8))) << "a rounded corner";
  // The white line is two units thick and no more, whatever the size.
  int white = 0;
  // Counts pure white down the column at x = 4, which crosses the white line and stays clear of
  // the red one.
  for (int y = 0; y < size; ++y)
    if (image.pixel(static_cast<int>(4 * unit), y) == qRgb(255, 255, 255)) ++white;
  // At size 40 the expected count is 8. The tolerance of 2 allows for edge pixels that are blended
  // and so not pure white.
  EXPECT_NEAR(white, 2 * unit, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DrawnIcon,
                         testing::Values(IconSizeCase{"Ten", 10}, IconSizeCase{"Forty", 40},
                                         IconSizeCase{"TwoHundredFiftySix", 256}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DrawnIconSvg, HasTheLinesAndTheRoundedBoxAndNoPixels) {
  std::string svg;
  ASSERT_TRUE(pmwin::iconSvg(drawnIcon(), &svg));
  EXPECT_NE(svg.find("viewBox=\"0 0 10 10\""), std::string::npos) << svg;
  // The corner radius is one unit: the top edge runs from 1 to 9 and an arc leads on to (10, 1).
  EXPECT_NE(svg.find("<path fill=\"#000080\" d=\"M1,0 H9 A1,1 0 0 1 10,1"), std::string::npos) << svg;
  EXPECT_NE(svg.find("stroke-width=\"2\""), std::string::npos) << svg;
  // Matched as text, so the number format counts too: whole values are written without a decimal
  // point and 8.5 keeps its fraction.
  EXPECT_NE(svg.find("<line x1=\"2\" y1=\"5\" x2=\"8\" y2=\"5\" stroke=\"#ffffff\"/>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("<line x1=\"8\" y1=\"2\" x2=\"8.5\" y2=\"8\" stroke=\"#ff0000\"/>"), std::string::npos) << svg;
  EXPECT_EQ(svg.find("<rect"), std::string::npos) << svg;
  // A pixel table has no drawing to give.
  const IconTemplate pixels{kIcon + 2, 2, 1, {1, 0}, {"0C"}, '.', 1.0, {}};
  EXPECT_FALSE(pmwin::iconSvg(pixels, &svg));
}

TEST_F(WindowTest, ADrawnIconGivesTheDesktopEverySize) {
  registerIconTemplate(NULLHANDLE, drawnIcon());
  const HPOINTER drawn = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, kIcon + 1);
  ASSERT_NE(drawn, NULLHANDLE);
  const QList<QSize> sizes = pmwin::pointerIcon(drawn).availableSizes();
  for (int size : {16, 32, 48, 64, 128, 256}) EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
  // QImage's comparison includes the pixel format, so the image that went through a pixmap is
  // converted first.
  EXPECT_EQ(pmwin::pointerIcon(drawn).pixmap(QSize(128, 128)).toImage().convertToFormat(QImage::Format_ARGB32),
            pmwin::iconImage(drawnIcon(), {128, 128}));
  WinDestroyPointer(drawn);
}

TEST_F(WindowTest, PointerSetsIconAndSwitchEntrySetsTitle) {
  HWND dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, nullptr, NULLHANDLE, kDialog, nullptr);
  HPOINTER icon = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, kIcon);
  ASSERT_NE(icon, NULLHANDLE);
  EXPECT_EQ(WinLoadPointer(HWND_DESKTOP, NULLHANDLE, 4242), NULLHANDLE);
  EXPECT_TRUE(WinSendMsg(dialog, WM_SETICON, MPFROMHWND(icon), nullptr));
  EXPECT_FALSE(widgetOf(dialog)->windowIcon().isNull());

  SWCNTRL entry{};
  entry.hwnd = dialog;
  entry.hwndIcon = icon;
  entry.uchVisibility = SWL_VISIBLE;
  entry.fbJump = SWL_JUMPABLE;
  std::strcpy(entry.szSwtitle, "Switch Title");
  EXPECT_NE(WinAddSwitchEntry(&entry), NULLHANDLE);
  // Adding the entry to the task list also renames the window itself.
  EXPECT_EQ(widgetOf(dialog)->windowTitle(), QStringLiteral("Switch Title"));
  EXPECT_TRUE(WinDestroyPointer(icon));
  // The first call ended the handle's life, so a second one must fail.
  EXPECT_FALSE(WinDestroyPointer(icon));
}

TEST_F(WindowTest, FramePositionIsInDesktopCoordinatesFromTheBottom) {
  HWND dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, nullptr, NULLHANDLE, kDialog, nullptr);
  ASSERT_TRUE(WinSetWindowPos(dialog, NULLHANDLE, 100, 50, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW));
  SWP swp{};
  ASSERT_TRUE(WinQueryWindowPos(dialog, &swp));
  EXPECT_EQ(swp.x, 100);
  EXPECT_EQ(swp.y, 50);
  EXPECT_EQ(swp.cx, 300);
  EXPECT_EQ(swp.cy, 200);
  EXPECT_EQ(swp.fl & SWP_SHOW, SWP_SHOW);
  RECTL desktop{};
  ASSERT_TRUE(WinQueryWindowRect(HWND_DESKTOP, &desktop));
  // Qt's bottom() is the last row inside the rectangle, one less than top plus height. On a
  // desktop 1080 high this gives 1080 - 50 - 1 = 1029.
  EXPECT_EQ(widgetOf(dialog)->geometry().bottom(), desktop.yTop - 50 - 1);
  // Sizing keeps the lower-left corner; controls keep their distance from
  // the bottom.
  SWP button{};
  WinQueryWindowPos(control(dialog, kButton), &button);
  // Without SWP_MOVE the zeros given as position are ignored. The frame grows by one pixel each
  // way.
  ASSERT_TRUE(WinSetWindowPos(dialog, NULLHANDLE, 0, 0, 301, 201, SWP_SIZE));
  WinQueryWindowPos(dialog, &swp);
  EXPECT_EQ(swp.y, 50);
  SWP buttonAfter{};
  WinQueryWindowPos(control(dialog, kButton), &buttonAfter);
  // Counted from the bottom the button stays put, so in Qt's top-down coordinates it has to move
  // down by the added pixel.
  EXPECT_EQ(buttonAfter.y, button.y);
}

TEST_F(WindowTest, RestorePositionWordsAreKept) {
  HWND dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, nullptr, NULLHANDLE, kDialog, nullptr);
  EXPECT_TRUE(WinSetWindowUShort(dialog, QWS_XRESTORE, 120));
  // 65000 does not fit a signed 16-bit value, so it shows that the word comes back unsigned.
  EXPECT_TRUE(WinSetWindowUShort(dialog, QWS_YRESTORE, 65000));
  EXPECT_EQ(WinQueryWindowUShort(dialog, QWS_XRESTORE), 120);
  EXPECT_EQ(WinQueryWindowUShort(dialog, QWS_YRESTORE), 65000);
  EXPECT_FALSE(WinSetWindowUShort(NULLHANDLE, QWS_XRESTORE, 1));
}

TEST_F(WindowTest, SubclassingReturnsThePreviousProcedure) {
  HWND dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, recordingDialogProc, NULLHANDLE, kDialog, nullptr);
  PFNWP previous = WinSubclassWindow(dialog, WinDefDlgProc);
  EXPECT_EQ(previous, &recordingDialogProc);
  // Putting the old procedure back returns the one just installed, so a caller can chain or undo a
  // subclassing.
  EXPECT_EQ(WinSubclassWindow(dialog, previous), &WinDefDlgProc);
  EXPECT_EQ(WinSubclassWindow(NULLHANDLE, previous), nullptr);
}

TEST_F(WindowTest, DestroyReachesChildrenAfterTheParent) {
  // A lambda that captures nothing converts to a plain window procedure, so the record has to be
  // static to be reachable from it. It is cleared because it would outlive a repeated run.
  static std::vector<HWND> destroyed;
  destroyed.clear();
  HWND dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, nullptr, NULLHANDLE, kDialog, nullptr);
  auto recordDestroy = [](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) -> MRESULT {
    if (msg == WM_DESTROY) destroyed.push_back(hwnd);
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
  };
  WinSubclassWindow(dialog, recordDestroy);
  WinSubclassWindow(control(dialog, kList), recordDestroy);
  // Looked up before the destruction, since afterwards the dialog can no longer be asked for its
  // control.
  const HWND list = control(dialog, kList);
  EXPECT_TRUE(WinDestroyWindow(dialog));
  // Only these two windows were given the recording procedure, so other children leave no entry,
  // and the vector's order shows the parent hearing WM_DESTROY first.
  EXPECT_EQ(destroyed, (std::vector<HWND>{dialog, list}));
  EXPECT_FALSE(WinDestroyWindow(dialog));
}

}  // namespace
}  // namespace testing_windows
