// Keys that become commands before a control sees them (a frame's
// accelerator table), and keys that a control hands to its owner.
#include <QAbstractSpinBox>
#include <QLineEdit>

#include "platform/tests/window_fixture.h"

namespace testing_windows {
namespace {

// Sends key clicks to controls of a dialog and compares the trace, the lines recorded by the
// dialog procedure, with what should arrive. One test checks which key gives which command, the
// next follows a table handle from loading to destruction, and the last lets the owner of a list
// take a key. The template must be registered before WinLoadAccelTable can find it. The trace is
// shared, so it is cleared just before each key, after pump() has delivered earlier messages.
constexpr USHORT kAccelTable = 800;
constexpr USHORT kSaveCommand = 51;
constexpr USHORT kSaveAsCommand = 52;
constexpr USHORT kUndoCommand = 53;

void registerAccelTable() {
  // Modifiers must match an entry exactly: Ctrl+Shift+S gives 52, not 51, and Ctrl+Shift+Z gives
  // nothing because the 'z' entry lacks AF_SHIFT.
  registerAccelTableTemplate(NULLHANDLE, {kAccelTable,
                                          {{AF_CHAR | AF_CONTROL, 's', kSaveCommand},
                                           {AF_CHAR | AF_CONTROL | AF_SHIFT, 'S', kSaveAsCommand},
                                           {AF_CHAR | AF_CONTROL, 'z', kUndoCommand}}});
}

// A key pressed in a control, and what the dialog procedure receives.
struct KeyCase {
  const char* name;
  USHORT focusId;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  // The whole trace in order; empty means that the key sent nothing to the dialog procedure.
  std::vector<std::string> expected;
};

class AcceleratorTest : public WindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(AcceleratorTest, MatchingKeyBecomesTheFramesCommand) {
  registerAccelTable();
  const KeyCase& c = GetParam();
  HWND dialog = openDialog();
  const HACCEL table = WinLoadAccelTable(hab_, NULLHANDLE, kAccelTable);
  ASSERT_NE(table, NULLHANDLE);
  ASSERT_TRUE(WinSetAccelTable(hab_, table, dialog));
  WinSendDlgItemMsg(dialog, kSpinA, SPBM_SETLIMITS, MPFROMLONG(100), MPFROMLONG(0));
  WinSendDlgItemMsg(dialog, kSpinA, SPBM_SETCURRENTVALUE, MPFROMLONG(5), nullptr);
  WinSetFocus(HWND_DESKTOP, control(dialog, kSpinA));
  pump();
  // Typing the entry field could undo with Ctrl+Z, were the key its own.
  auto* spin = static_cast<QAbstractSpinBox*>(widgetOf(control(dialog, kSpinA)));
  // With the old 5 selected, the typed 7 replaces it, so the field holds exactly "7" and has an
  // edit to undo.
  spin->selectAll();
  QTest::keyClicks(spin, "7");
  WinSetFocus(HWND_DESKTOP, control(dialog, c.focusId));
  pump();
  // Focus changes and typing may have left lines of their own, which must not count as results of
  // the key.
  trace().clear();
  QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
  pump();
  EXPECT_EQ(trace(), c.expected);
  // Keys without a command may act on the field, so its text is compared only where the table
  // should have taken the key.
  if (c.focusId == kSpinA && !c.expected.empty()) {
    EXPECT_EQ(spin->text(), QStringLiteral("7")) << "the key must not reach the entry field";
  }
  WinDestroyAccelTable(table);
}

const KeyCase kKeys[] = {
    {"CtrlSInSpinButton", kSpinA, Qt::Key_S, Qt::ControlModifier, {"WM_COMMAND 51 from accelerator"}},
    {"CtrlShiftSInSpinButton", kSpinA, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier,
     {"WM_COMMAND 52 from accelerator"}},
    {"CtrlZInSpinButton", kSpinA, Qt::Key_Z, Qt::ControlModifier, {"WM_COMMAND 53 from accelerator"}},
    {"CtrlSInList", kList, Qt::Key_S, Qt::ControlModifier, {"WM_COMMAND 51 from accelerator"}},
    // Keys without an entry reach the control; the list offers them to its
    // owner.
    {"CtrlAltSMatchesNothing", kList, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier, {"WM_CHAR down"}},
    {"CtrlShiftZMatchesNothing", kSpinA, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, {}},
};

INSTANTIATE_TEST_SUITE_P(Keys, AcceleratorTest, ::testing::ValuesIn(kKeys),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, AcceleratorsWorkOnlyWhileTheTableIsSetAndLoaded) {
  registerAccelTable();
  HWND dialog = openDialog();
  EXPECT_EQ(WinLoadAccelTable(hab_, NULLHANDLE, 4242), NULLHANDLE);
  const HACCEL table = WinLoadAccelTable(hab_, NULLHANDLE, kAccelTable);
  EXPECT_FALSE(WinSetAccelTable(hab_, table, control(dialog, kList))) << "only frames have tables";
  WinSetFocus(HWND_DESKTOP, control(dialog, kSpinA));
  pump();
  // Returns a copy of the trace, so the clear() of a later press cannot change an earlier result.
  auto press = [&] {
    trace().clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    pump();
    return trace();
  };
  EXPECT_EQ(press(), std::vector<std::string>{}) << "no table set yet";
  ASSERT_TRUE(WinSetAccelTable(hab_, table, dialog));
  EXPECT_EQ(press(), std::vector<std::string>{"WM_COMMAND 51 from accelerator"});
  // NULLHANDLE detaches the table but leaves its handle valid, which is why the same handle can be
  // set again below.
  ASSERT_TRUE(WinSetAccelTable(hab_, NULLHANDLE, dialog));
  EXPECT_EQ(press(), std::vector<std::string>{}) << "table taken off the frame";
  ASSERT_TRUE(WinSetAccelTable(hab_, table, dialog));
  // Destroyed while still set on the frame: the next key must find no table, and the dead handle
  // is refused from then on.
  EXPECT_TRUE(WinDestroyAccelTable(table));
  EXPECT_FALSE(WinDestroyAccelTable(table));
  EXPECT_EQ(press(), std::vector<std::string>{}) << "table destroyed";
  EXPECT_FALSE(WinSetAccelTable(hab_, table, dialog));
}

// Records each message before deciding, so keys it takes are traced too. TRUE marks WM_CHAR as
// handled; everything else keeps the default dialog behaviour.
MRESULT takesListKeys(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  trace().push_back(describe(msg, mp1, mp2));
  if (msg == WM_CHAR) return MRFROMLONG(TRUE);
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

TEST_F(WindowTest, KeyTheListOwnerTakesGoesNoFurther) {
  HWND dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, takesListKeys, NULLHANDLE, kDialog, nullptr);
  QWidget* frame = widgetOf(dialog);
  frame->show();
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  WinSetFocus(HWND_DESKTOP, control(dialog, kList));
  pump();
  trace().clear();
  // Escape would end the dialog, had the owner left it alone.
  QTest::keyClick(widgetOf(control(dialog, kList)), Qt::Key_Escape);
  pump();
  // A click is a press and a release, but only the press is expected here.
  EXPECT_EQ(trace(), std::vector<std::string>{"WM_CHAR VK_ESC down"});
  EXPECT_TRUE(WinIsWindowVisible(dialog));
}

}  // namespace
}  // namespace testing_windows
