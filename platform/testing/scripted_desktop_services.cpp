#include "platform/testing/scripted_desktop_services.h"

#include <cstring>

#include "platform/testing/windows.h"

namespace {

// The button a box answers with when nobody scripted an answer.
ULONG firstButton(ULONG style) {
  switch (style & MB_BUTTONMASK) {
    case MB_RETRYCANCEL: return MBID_RETRY;
    case MB_ABORTRETRYIGNORE: return MBID_ABORT;
    case MB_YESNO:
    case MB_YESNOCANCEL: return MBID_YES;
    case MB_CANCEL: return MBID_CANCEL;
    default: return MBID_OK;
  }
}

bool ownerTakesInput(HWND owner) {
  const QWidget* widget = pmtest::widgetOf(owner);
  return widget && widget->window()->isEnabled();
}

}  // namespace

ULONG ScriptedDesktopServices::messageBox(HWND owner, const std::string& text, const std::string& title, ULONG id,
                                          ULONG style) {
  messageBoxes.push_back({owner, text, title, id, style, ownerTakesInput(owner)});
  if (messageBoxAnswers.empty()) return firstButton(style);
  const ULONG answer = messageBoxAnswers.front();
  messageBoxAnswers.pop_front();
  return answer;
}

void ScriptedDesktopServices::fileDialog(HWND owner, FILEDLG& dlg) {
  fileDialogs.push_back({owner, dlg.fl, std::string(dlg.szFullFile, strnlen(dlg.szFullFile, CCHMAXPATH))});
  dlg.lReturn = DID_CANCEL;
  if (fileAnswers.empty()) return;
  FileAnswer answer = std::move(fileAnswers.front());
  fileAnswers.pop_front();
  if (answer.result != DID_OK) return;
  if (answer.fullName.size() >= CCHMAXPATH) {
    dlg.lSRC = FDS_ERR_PATH_TOO_LONG;
    return;
  }
  std::memcpy(dlg.szFullFile, answer.fullName.c_str(), answer.fullName.size() + 1);
  dlg.lReturn = DID_OK;
}

void ScriptedDesktopServices::alarm(ULONG style) { alarms.push_back(style); }
