// What the window-layer tests share: a thread set up with an anchor block
// and a queue, a dialog template holding one control of each kind, a
// dialog procedure that records every message it receives, and helpers to
// run the queue and drive widgets.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <string>
#include <vector>

#include "platform/pmwin.h"
#include "platform/resources.h"
#include "window/window_table.h"

namespace testing_windows {

// Identifiers of the test dialog and its controls.
constexpr USHORT kDialog = 500;
constexpr USHORT kVisibleDialog = 501;
constexpr USHORT kCheckDialog = 502;  // a check box alone
constexpr USHORT kCheckBox = 16;
constexpr USHORT kLabel = 10;
constexpr USHORT kPane = 11;
constexpr USHORT kSpinA = 12;
constexpr USHORT kList = 13;
constexpr USHORT kButton = 14;
constexpr USHORT kSpinB = 15;
constexpr USHORT kMenu = 600;
constexpr USHORT kMenuFile = 601;
constexpr USHORT kMenuOpen = 602;
constexpr USHORT kMenuExit = 603;
constexpr USHORT kIcon = 700;

// Registers the test templates under the program's own module.
void registerTestTemplates();

// One line per message: the message's name and, for commands and control
// notifications, who sent it and why, so that a failed comparison reads
// like a trace.
std::string describe(ULONG msg, MPARAM mp1, MPARAM mp2);

// Every message the recording dialog procedure received, described.
std::vector<std::string>& trace();

// Records the message, then hands it to WinDefDlgProc.
MRESULT recordingDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Handles Qt events and dispatches queued messages until none are left.
  void pump();
  // Loads the test dialog with the recording procedure, shows and activates
  // it, and clears the trace.
  HWND openDialog();
  QWidget* widgetOf(HWND hwnd) const;
  HWND control(HWND dialog, USHORT id) const { return WinWindowFromID(dialog, id); }

  HAB hab_ = NULLHANDLE;
  HMQ hmq_ = NULLHANDLE;
};

}  // namespace testing_windows
