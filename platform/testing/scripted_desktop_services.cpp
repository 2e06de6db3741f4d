// The scripted desktop services that tests install instead of Qt's dialogs.
#include <cstring>

#include "platform/desktop_services.h"
#include "platform/window_table.h"

using namespace pmwin;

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
  auto record = findWindow(owner);
  return record && record->widget && record->widget->window()->isEnabled();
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
