/*
 * Stands in for the desktop's message boxes, file dialogs and alarms while a test runs. A call is
 * first appended to its public list, then answered at once, without waiting for a user, from the
 * front of a queue the test filled beforehand. Answers must therefore be queued in the order the
 * program will ask for them.
 */
#include "platform/testing/scripted_desktop_services.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/testing/windows.h"

namespace {

// The answer to a question nobody scripted: the one that changes least.
ULONG cautiousAnswer(ULONG style) {
  switch (style & MB_BUTTONMASK) {
    case MB_OKCANCEL:
    case MB_RETRYCANCEL:
    case MB_YESNOCANCEL:
    case MB_CANCEL: return MBID_CANCEL;
    case MB_YESNO: return MBID_NO;
    case MB_ABORTRETRYIGNORE: return MBID_ABORT;
    default: return MBID_OK;
  }
}

// Looks at the top-level widget that holds the owner. An owner without a widget counts as taking
// no input.
bool ownerTakesInput(HWND owner) {
  const QWidget* widget = pmtest::widgetOf(owner);
  return widget && widget->window()->isEnabled();
}

// stat follows links, so a link that leads nowhere counts as absent, while a folder counts as
// existing.
bool exists(const std::string& name) {
  struct stat entry {};
  return ::stat(name.c_str(), &entry) == 0;
}

}  // namespace

ULONG ScriptedDesktopServices::messageBox(HWND owner, const std::string& text, const std::string& title, ULONG id,
                                          ULONG style) {
  messageBoxes.push_back({owner, text, title, id, style, ownerTakesInput(owner)});
  if (messageBoxAnswers.empty()) {
    // An answer the test did not choose could save over a file, or drop
    // one's changes, behind the test's back.
    if ((style & MB_BUTTONMASK) != MB_OK) ADD_FAILURE() << "a question nobody scripted an answer for: " << text;
    return cautiousAnswer(style);
  }
  const ULONG answer = messageBoxAnswers.front();
  messageBoxAnswers.pop_front();
  return answer;
}

void ScriptedDesktopServices::fileDialog(HWND owner, FILEDLG& dlg) {
  fileDialogs.push_back({owner, dlg.fl, std::string(dlg.szFullFile, strnlen(dlg.szFullFile, CCHMAXPATH)),
                         dlg.pszIType ? dlg.pszIType : ""});
  // Set first, so that an early return or running out of answers leaves the dialog cancelled.
  dlg.lReturn = DID_CANCEL;
  const bool saving = (dlg.fl & FDS_SAVEAS_DIALOG) != 0;
  const std::string extension = saving ? defaultExtensionOf(dlg.pszIType) : "";
  while (!fileAnswers.empty()) {
    FileAnswer answer = std::move(fileAnswers.front());
    fileAnswers.pop_front();
    if (answer.result != DID_OK) return;
    const std::string name = withDefaultExtension(answer.fullName, extension);
    // A name of exactly CCHMAXPATH characters is refused too, since the copy below also writes the
    // terminating null.
    if (name.size() >= CCHMAXPATH) {
      dlg.lSRC = FDS_ERR_PATH_TOO_LONG;
      return;
    }
    if (saving && exists(name)) {
      replaceQuestions.push_back(name);
      bool replace = false;
      if (replaceAnswers.empty()) {
        ADD_FAILURE() << "a question nobody scripted an answer for: replace " << name << "?";
      } else {
        replace = replaceAnswers.front();
        replaceAnswers.pop_front();
      }
      if (!replace) continue;
    }
    std::memcpy(dlg.szFullFile, name.c_str(), name.size() + 1);
    dlg.lReturn = DID_OK;
    return;
  }
}

void ScriptedDesktopServices::alarm(ULONG style) { alarms.push_back(style); }
