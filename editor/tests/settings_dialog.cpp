/*
 * Drives a modal dialog from the test's thread. Widget lookups and simulated input run inside
 * d.gui, while waits and sleeps stay outside it, so the dialog's own loop can go on between tries.
 * The handle that opening returns is what the other helpers take, and closing comes last, since it
 * waits for that handle to die.
 */
#include "editor/tests/settings_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <thread>

#include "editor/editids.h"
#include "platform/testing/windows.h"

HWND openSettingsDialog(Driver& d) {
  // The dialog is modal: the command runs its loop until OK or Cancel, so
  // it is posted and the dialog looked for.
  WinPostMsg(d.dialog(), WM_COMMAND, MPFROMSHORT(IDM_SETTINGS), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  HWND settings = NULLHANDLE;
  // At most 200 tries with 10 ms between them, about 2 seconds plus the time of the lookups.
  for (int i = 0; i < 200 && !settings; ++i) {
    d.gui([&] {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle() == "Object Settings") settings = pmtest::windowFromWidget(top);
    });
    if (!settings) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Records the failure without stopping the test, so the caller still receives NULLHANDLE and
  // must check it.
  EXPECT_NE(settings, NULLHANDLE) << "the Object Settings dialog did not show";
  return settings;
}

void typeIntoSetting(Driver& d, HWND settings, USHORT id, const std::string& text) {
  const HWND spin = WinWindowFromID(settings, id);
  d.gui([&] {
    WinSetFocus(HWND_DESKTOP, spin);
    QWidget* target = QApplication::focusWidget();
    // Qt reports no focus widget when none of its windows is active; the keys then go to the spin
    // button's own widget.
    if (!target) target = pmtest::widgetOf(spin);
    // Ctrl+A selects the old text, so the first key replaces it instead of adding to it.
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(target, QString::fromStdString(text));
  });
  d.settle();
}

void pickColour(Driver& d, HWND settings, LONG index) {
  WinSendDlgItemMsg(settings, IDC_SET_COLOUR, LM_SELECTITEM, MPFROMLONG(index), MPFROMLONG(TRUE));
  d.settle();
}

void clickWrap(Driver& d, HWND settings) {
  const HWND box = WinWindowFromID(settings, IDC_SET_WRAP);
  // On the box itself, at the left end: the text beside it may end before
  // the control does.
  d.gui([&] {
    QWidget* widget = pmtest::widgetOf(box);
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(6, widget->height() / 2));
  });
  d.settle();
}

void closeSettingsDialog(Driver& d, HWND settings, USHORT button) {
  const HWND pressed = WinWindowFromID(settings, button);
  d.gui([&] { QTest::mouseClick(pmtest::widgetOf(pressed), Qt::LeftButton); });
  for (int i = 0; i < 200 && WinIsWindow(0, settings); ++i) {
    d.settle();
    // Checked again after settling, so a dialog that has just closed costs no sleep.
    if (WinIsWindow(0, settings)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(WinIsWindow(0, settings)) << "the Object Settings dialog is still up";
}
