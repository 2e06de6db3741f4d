// Input hooks see what the loop takes from the queue and every keystroke
// before the focused control, and swallow what they return TRUE for.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <algorithm>
#include <functional>

#include "platform/hooks.h"
#include "platform/tests/window_fixture.h"

namespace testing_windows {
namespace {

constexpr ULONG WM_SWALLOWED = WM_USER + 30;
std::vector<ULONG> hooked;

BOOL swallowingHook(HAB, QMSG* msg, ULONG) {
  hooked.push_back(msg->msg);
  return msg->msg == WM_SWALLOWED || msg->msg == WM_CHAR;
}

class InputHookTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    hooked.clear();
    ASSERT_TRUE(WinSetHook(hab_, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(swallowingHook), NULLHANDLE));
  }
  void TearDown() override {
    WinReleaseHook(hab_, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(swallowingHook), NULLHANDLE);
    WindowTest::TearDown();
  }
};

TEST_F(InputHookTest, SwallowedQueueMessageNeverReachesTheLoop) {
  HWND dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, recordingDialogProc, NULLHANDLE, kDialog, nullptr);
  WinPostMsg(dialog, WM_SWALLOWED, nullptr, nullptr);
  WinPostMsg(dialog, WM_USER + 31, nullptr, nullptr);
  QMSG qmsg{};
  ASSERT_TRUE(WinGetMsg(hab_, &qmsg, NULLHANDLE, 0, 0));
  EXPECT_EQ(qmsg.msg, WM_USER + 31);
  EXPECT_EQ(hooked, (std::vector<ULONG>{WM_SWALLOWED, WM_USER + 31}));
}

TEST_F(InputHookTest, SwallowedKeystrokeNeverReachesTheControl) {
  HWND dialog = openDialog();
  HWND spinHandle = control(dialog, kSpinA);
  WinSendMsg(spinHandle, SPBM_SETLIMITS, MPFROMLONG(100), MPFROMLONG(0));
  WinSetFocus(HWND_DESKTOP, spinHandle);
  pump();
  hooked.clear();
  auto* spin = static_cast<QAbstractSpinBox*>(widgetOf(spinHandle));
  spin->selectAll();
  QTest::keyClicks(spin, "5");
  LONG value = -1;
  WinSendMsg(spinHandle, SPBM_QUERYVALUE, MPFROMP(&value), MPFROM2SHORT(0, SPBQ_ALWAYSUPDATE));
  EXPECT_EQ(value, 0);
  // Press and release, each once, although Qt offers the key to the
  // control's parents too.
  EXPECT_EQ(hooked, (std::vector<ULONG>{WM_CHAR, WM_CHAR}));
}

// Rows: input that reaches a control other than as a plain key press. While
// the hooks block every keystroke it does nothing; once they let keys
// through it does what it always does (which shows that each row is
// actually delivered).
TEST_F(InputHookTest, BlockedKeysBlockMnemonicsShortcutsAndClicks) {
  struct Case {
    const char* name;
    std::function<void(HWND dialog)> act;
    std::function<bool(HWND dialog)> happened;
  } cases[] = {
      {"the push button's mnemonic Alt+P",
       [this](HWND dialog) { QTest::keyClick(widgetOf(control(dialog, kSpinA)), Qt::Key_P, Qt::AltModifier); },
       [](HWND) { return std::find(trace().begin(), trace().end(), "WM_COMMAND 14 from pushbutton") != trace().end(); }},
      {"the menu's mnemonic Alt+F",
       [this](HWND dialog) { QTest::keyClick(widgetOf(control(dialog, kSpinA)), Qt::Key_F, Qt::AltModifier); },
       [](HWND) { return QApplication::activePopupWidget() != nullptr; }},
      {"a click on the push button",
       [this](HWND dialog) {
         auto* button = static_cast<QPushButton*>(widgetOf(control(dialog, kButton)));
         QTest::mouseClick(button, Qt::LeftButton);
       },
       [](HWND) { return std::find(trace().begin(), trace().end(), "WM_COMMAND 14 from pushbutton") != trace().end(); }},
  };
  for (bool blocked : {true, false}) {
    if (!blocked) WinReleaseHook(hab_, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(swallowingHook), NULLHANDLE);
    for (const Case& c : cases) {
      HWND dialog = openDialog();
      ASSERT_NE(WinLoadMenu(dialog, NULLHANDLE, kMenu), NULLHANDLE);
      WinSendMsg(dialog, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), nullptr);
      WinSetFocus(HWND_DESKTOP, control(dialog, kSpinA));
      pump();
      trace().clear();
      c.act(dialog);
      QTest::qWait(200);  // a mnemonic clicks its button after a short show of the press
      pump();
      EXPECT_EQ(c.happened(dialog), !blocked) << c.name << (blocked ? ", keys blocked" : ", keys let through");
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
      WinDestroyWindow(dialog);
      pump();
    }
  }
  // TearDown releases the hook again, which finds none to release.
  ASSERT_TRUE(WinSetHook(hab_, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(swallowingHook), NULLHANDLE));
}

// Each keystroke is offered to the hooks once, whether or not a shortcut
// could take it: its ShortcutOverride and its press count as one. Alt+F is
// four keystrokes: Alt and F, each pressed and released.
TEST_F(InputHookTest, KeystrokeWithAShortcutIsOfferedOnce) {
  HWND dialog = openDialog();
  ASSERT_NE(WinLoadMenu(dialog, NULLHANDLE, kMenu), NULLHANDLE);
  WinSendMsg(dialog, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), nullptr);
  WinSetFocus(HWND_DESKTOP, control(dialog, kSpinA));
  pump();
  hooked.clear();
  QTest::keyClick(widgetOf(control(dialog, kSpinA)), Qt::Key_F, Qt::AltModifier);
  pump();
  EXPECT_EQ(std::count(hooked.begin(), hooked.end(), WM_CHAR), 4);
}

int paintsOffered = 0;

// Swallows the first few WM_PAINTs it is offered, then lets them pass.
BOOL paintSwallowingHook(HAB, QMSG* msg, ULONG) {
  if (msg->msg != WM_PAINT) return FALSE;
  return ++paintsOffered <= 5;
}

TEST_F(WindowTest, PaintSwallowedByHookWhilePeekingIsOfferedOnce) {
  HWND dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, recordingDialogProc, NULLHANDLE, kDialog, nullptr);
  pump();
  paintsOffered = 0;
  ASSERT_TRUE(WinSetHook(hab_, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(paintSwallowingHook), NULLHANDLE));
  ASSERT_TRUE(WinInvalidateRect(dialog, nullptr, FALSE));
  QMSG qmsg{};
  const BOOL got = WinPeekMsg(hab_, &qmsg, dialog, WM_PAINT, WM_PAINT, PM_NOREMOVE);
  WinReleaseHook(hab_, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(paintSwallowingHook), NULLHANDLE);
  // A swallowed paint is gone, as a swallowed posted message is: the peek
  // finds nothing rather than asking the hook about the same paint again.
  EXPECT_EQ(paintsOffered, 1);
  EXPECT_FALSE(got);
  EXPECT_FALSE(WinPeekMsg(hab_, &qmsg, dialog, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

// What a recording hook was handed for the message it watches: the removal
// flags of each call.
ULONG watchedMessage = 0;
std::vector<ULONG> flagsOffered;

BOOL flagRecordingHook(HAB, QMSG* msg, ULONG removeFlags) {
  if (msg->msg == watchedMessage) flagsOffered.push_back(removeFlags);
  return FALSE;
}

// Rows: a posted message and a paint. A peek without PM_REMOVE leaves the
// message where it is however often it looks, and tells the input hooks so;
// a peek with PM_REMOVE takes it, once.
TEST_F(WindowTest, PeekingWithoutRemovingLeavesTheMessage) {
  struct Case {
    const char* name;
    ULONG msg;
  } cases[] = {
      {"posted message", WM_USER + 40},
      {"paint", WM_PAINT},
  };
  HWND dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, recordingDialogProc, NULLHANDLE, kDialog, nullptr);
  pump();
  ASSERT_TRUE(WinSetHook(hab_, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(flagRecordingHook), NULLHANDLE));
  for (const Case& c : cases) {
    watchedMessage = c.msg;
    flagsOffered.clear();
    if (c.msg == WM_PAINT)
      ASSERT_TRUE(WinInvalidateRect(dialog, nullptr, FALSE)) << c.name;
    else
      ASSERT_TRUE(WinPostMsg(dialog, c.msg, nullptr, nullptr)) << c.name;
    for (int peek = 1; peek <= 2; ++peek) {
      QMSG qmsg{};
      EXPECT_TRUE(WinPeekMsg(hab_, &qmsg, dialog, c.msg, c.msg, PM_NOREMOVE)) << c.name << ": peek " << peek;
      EXPECT_EQ(qmsg.msg, c.msg) << c.name << ": peek " << peek;
      EXPECT_EQ(qmsg.hwnd, dialog) << c.name << ": peek " << peek;
    }
    QMSG taken{};
    EXPECT_TRUE(WinPeekMsg(hab_, &taken, dialog, c.msg, c.msg, PM_REMOVE)) << c.name;
    EXPECT_EQ(taken.msg, c.msg) << c.name;
    QMSG again{};
    EXPECT_FALSE(WinPeekMsg(hab_, &again, dialog, c.msg, c.msg, PM_REMOVE)) << c.name << ": taken once";
    EXPECT_EQ(flagsOffered, (std::vector<ULONG>{PM_NOREMOVE, PM_NOREMOVE, PM_REMOVE})) << c.name;
    WinDispatchMsg(hab_, &taken);
  }
  WinReleaseHook(hab_, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(flagRecordingHook), NULLHANDLE);
}

}  // namespace
}  // namespace testing_windows
