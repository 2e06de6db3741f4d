// Desktop services for tests: they show nothing, record each call and answer
// from prepared lists. Install them with setDesktopServices.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/desktop_services.h"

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
