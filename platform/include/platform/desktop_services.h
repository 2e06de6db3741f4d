// The desktop's own dialogs and the alarm, behind one replaceable interface.
//
// WinMessageBox, WinFileDlg and WinAlarm hand their work to the installed
// DesktopServices. By default that is QtDesktopServices, which shows Qt's
// message box and file dialog; tests install ScriptedDesktopServices, which
// shows nothing, records every call and gives prepared answers.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/pmwin.h"

class DesktopServices {
 public:
  virtual ~DesktopServices() = default;
  // Shows a modal message box and returns the MBID_ of the button pressed.
  // WinMessageBox has already disabled the owner's frame.
  virtual ULONG messageBox(HWND owner, const std::string& text, const std::string& title, ULONG id,
                           ULONG style) = 0;
  // Runs the file dialog: on success puts the chosen full name into
  // dlg.szFullFile and sets lReturn to DID_OK; otherwise sets lReturn to
  // DID_CANCEL. lSRC reports why a choice was refused.
  virtual void fileDialog(HWND owner, FILEDLG& dlg) = 0;
  virtual void alarm(ULONG style) = 0;
};

// Installs `services` (not owned; null restores the Qt dialogs) and returns
// the previously installed one, or null when that was the default.
DesktopServices* setDesktopServices(DesktopServices* services);

// Qt's QMessageBox, QFileDialog and QApplication::beep.
class QtDesktopServices final : public DesktopServices {
 public:
  ULONG messageBox(HWND owner, const std::string& text, const std::string& title, ULONG id,
                   ULONG style) override;
  void fileDialog(HWND owner, FILEDLG& dlg) override;
  void alarm(ULONG style) override;
};

// Shows nothing; records each call and answers from prepared lists.
class ScriptedDesktopServices final : public DesktopServices {
 public:
  struct MessageBoxCall {
    HWND owner;
    std::string text;
    std::string title;
    ULONG id;
    ULONG style;
    bool ownerEnabled;  // whether the owner's frame took input while the box was up
  };
  struct FileDialogCall {
    HWND owner;
    ULONG flags;
    std::string initialName;  // szFullFile as handed in: the mask or a name
  };
  struct FileAnswer {
    std::string fullName;
    LONG result;  // DID_OK or DID_CANCEL
  };

  ULONG messageBox(HWND owner, const std::string& text, const std::string& title, ULONG id,
                   ULONG style) override;
  void fileDialog(HWND owner, FILEDLG& dlg) override;
  void alarm(ULONG style) override;

  // Answers are used in order. With none left, a message box answers with
  // its first button (MBID_OK, MBID_YES, MBID_RETRY or MBID_ABORT) and a
  // file dialog is cancelled.
  std::deque<ULONG> messageBoxAnswers;
  std::deque<FileAnswer> fileAnswers;

  std::vector<MessageBoxCall> messageBoxes;
  std::vector<FileDialogCall> fileDialogs;
  std::vector<ULONG> alarms;
};
