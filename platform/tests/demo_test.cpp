// A small program on the layer, written the way an application uses it: a
// dialog template with one control of each kind, a menu and an icon; a
// dialog procedure that reacts to commands and notifications; a subclassed
// pane that paints. The test drives it as a user and a loader thread would
// and checks what the program shows.
#include <QAbstractSpinBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <string>
#include <thread>

#include "platform/testing/windows.h"
#include "platform/tests/window_fixture.h"

namespace testing_windows {
namespace {

constexpr ULONG WM_READY = WM_USER + 1;

struct DemoState {
  HWND dialog = NULLHANDLE;
  LONG lastValue = 0;
  int paints = 0;
  bool quitting = false;
} demo;

PFNWP previousPane = nullptr;

// The pane draws one line per list item, in green, from the lower-left
// corner upward by the item's number.
MRESULT demoPaneProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_PAINT) return previousPane(hwnd, msg, mp1, mp2);
  ++demo.paints;
  RECTL rect{};
  HPS hps = WinBeginPaint(hwnd, nullptr, &rect);
  WinFillRect(hps, &rect, CLR_BLACK);
  GpiSetColor(hps, CLR_GREEN);
  const LONG count = LONGFROMMR(WinSendDlgItemMsg(demo.dialog, kList, LM_QUERYITEMCOUNT, nullptr, nullptr));
  for (LONG i = 0; i < count; ++i) {
    POINTL from{0, 2 * i}, to{20, 2 * i};
    GpiMove(hps, &from);
    GpiLine(hps, &to);
  }
  WinEndPaint(hps);
  return MRFROMLONG(TRUE);
}

// The push button adds the spin button's value to the list as text; the
// menu's Exit ends the program; leaving the spin button remembers its value.
MRESULT demoDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      demo.dialog = hwnd;
      return MRFROMLONG(FALSE);
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == kButton) {
        LONG value = 0;
        WinSendDlgItemMsg(hwnd, kSpinA, SPBM_QUERYVALUE, MPFROMP(&value), MPFROM2SHORT(0, SPBQ_ALWAYSUPDATE));
        const std::string text = "value " + std::to_string(value);
        WinSendDlgItemMsg(hwnd, kList, LM_INSERTITEM, MPFROMSHORT(0), MPFROMP(text.c_str()));
        WinSendDlgItemMsg(hwnd, kList, LM_SELECTITEM, MPFROMSHORT(0), MPFROMLONG(TRUE));
        return nullptr;
      }
      if (SHORT1FROMMP(mp1) == kMenuExit) {
        demo.quitting = true;
        WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
        return nullptr;
      }
      return nullptr;  // Enter and Escape do nothing here
    case WM_CONTROL:
      if (SHORT1FROMMP(mp1) == kSpinA && SHORT2FROMMP(mp1) == static_cast<SHORT>(SPBN_KILLFOCUS)) {
        WinSendDlgItemMsg(hwnd, kSpinA, SPBM_QUERYVALUE, MPFROMP(&demo.lastValue), MPFROM2SHORT(0, SPBQ_ALWAYSUPDATE));
      }
      if (SHORT1FROMMP(mp1) == kList && SHORT2FROMMP(mp1) == static_cast<SHORT>(LN_SELECT)) {
        WinInvalidateRect(WinWindowFromID(hwnd, kPane), nullptr, FALSE);
      }
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

TEST_F(WindowTest, DemoProgramRunsThroughTheLayer) {
  demo = {};
  HWND dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, demoDialogProc, NULLHANDLE, kDialog, nullptr);
  ASSERT_EQ(dialog, demo.dialog);
  previousPane = WinSubclassWindow(WinWindowFromID(dialog, kPane), demoPaneProc);
  HPOINTER icon = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, kIcon);
  ASSERT_NE(WinLoadMenu(dialog, NULLHANDLE, kMenu), NULLHANDLE);
  WinSendMsg(dialog, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), nullptr);
  WinSendMsg(dialog, WM_SETICON, MPFROMHWND(icon), nullptr);

  // A loader thread sets up the spin button with sent messages, then tells
  // the main thread it is done.
  std::thread loader([hmq = hmq_, dialog] {
    HAB hab = WinInitialize(0);
    HMQ own = WinCreateMsgQueue(hab, 0);
    WinSendDlgItemMsg(dialog, kSpinA, SPBM_SETLIMITS, MPFROMLONG(1000), MPFROMLONG(-999));
    WinSendDlgItemMsg(dialog, kSpinA, SPBM_SETCURRENTVALUE, MPFROMLONG(25), nullptr);
    WinSendDlgItemMsg(dialog, kSpinA, SPBM_SETTEXTLIMIT, MPFROMSHORT(4), nullptr);
    WinDestroyMsgQueue(own);
    WinTerminate(hab);
    WinPostQueueMsg(hmq, WM_READY, nullptr, nullptr);
  });

  QMSG qmsg{};
  bool ready = false;
  while (!ready && WinGetMsg(hab_, &qmsg, NULLHANDLE, 0, 0)) {
    if (qmsg.msg == WM_READY) ready = true;
    WinDispatchMsg(hab_, &qmsg);
  }
  loader.join();
  ASSERT_TRUE(ready);

  WinSetWindowPos(dialog, NULLHANDLE, 40, 40, 0, 0, SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
  ASSERT_TRUE(QTest::qWaitForWindowActive(widgetOf(dialog)));

  // The user types 7 into the spin button and presses the button twice.
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, kSpinA));
  pump();
  auto* spin = static_cast<QAbstractSpinBox*>(widgetOf(WinWindowFromID(dialog, kSpinA)));
  spin->selectAll();
  QTest::keyClicks(spin, "7");
  auto* button = static_cast<QPushButton*>(widgetOf(WinWindowFromID(dialog, kButton)));
  QTest::mouseClick(button, Qt::LeftButton);
  QTest::mouseClick(button, Qt::LeftButton);
  pump();

  EXPECT_EQ(demo.lastValue, 7);  // taken when the focus went to the button
  char text[32] = {};
  WinSendDlgItemMsg(dialog, kList, LM_QUERYITEMTEXT, MPFROM2SHORT(0, sizeof text), MPFROMP(text));
  EXPECT_STREQ(text, "value 7");
  EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(dialog, kList, LM_QUERYITEMCOUNT, nullptr, nullptr)), 2);

  // Each selection repainted the pane: two green lines now.
  EXPECT_GE(demo.paints, 1);
  const QImage* image = pmtest::backingImageOf(WinWindowFromID(dialog, kPane));
  ASSERT_NE(image, nullptr);
  const int bottom = image->height() - 1;
  EXPECT_EQ(image->pixel(10, bottom) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(image->pixel(10, bottom - 2) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(image->pixel(10, bottom - 4) & 0xFFFFFF, 0x000000u);

  // Escape does nothing; the menu's Exit ends the loop.
  QTest::keyClick(spin, Qt::Key_Escape);
  pump();
  EXPECT_TRUE(WinIsWindowVisible(dialog));
  auto* bar = static_cast<QMenuBar*>(widgetOf(WinWindowFromID(dialog, kMenu)));
  bar->actions()[0]->menu()->actions()[2]->trigger();
  while (WinGetMsg(hab_, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab_, &qmsg);
  EXPECT_TRUE(demo.quitting);
  EXPECT_TRUE(WinDestroyWindow(dialog));
  EXPECT_TRUE(WinDestroyPointer(icon));
}

}  // namespace
}  // namespace testing_windows
