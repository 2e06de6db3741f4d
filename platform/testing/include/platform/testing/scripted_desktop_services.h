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
    std::string fileType;     // pszIType, "" for none
  };
  struct FileAnswer {
    std::string fullName;
    LONG result;  // DID_OK or DID_CANCEL
  };

  ULONG messageBox(HWND owner, const std::string& text, const std::string& title, ULONG id,
                   ULONG style) override;
  void fileDialog(HWND owner, FILEDLG& dlg) override;
  void alarm(ULONG style) override;

  // Answers are used in order. A box that asks a question (more buttons
  // than OK) must have its answer scripted: one that has none fails the
  // test and is answered as cautiously as it allows (Cancel, else No, else
  // its first button); a box of OK alone is answered OK. A file dialog with
  // no answer left is cancelled.
  std::deque<ULONG> messageBoxAnswers;
  std::deque<FileAnswer> fileAnswers;
  // A Save As dialog behaves as FILEDLG says: it adds the file type's
  // extension to a name without a dot, and when the name leads to a file
  // that exists it asks whether to replace it (recorded in
  // replaceQuestions with the name). Yes (true) hands the name back; No
  // leaves the dialog up, which takes the next file answer. A question with
  // no answer scripted fails the test and is answered No.
  std::deque<bool> replaceAnswers;

  std::vector<MessageBoxCall> messageBoxes;
  std::vector<FileDialogCall> fileDialogs;
  std::vector<std::string> replaceQuestions;
  std::vector<ULONG> alarms;
};
