// What keeps a person's changes from being lost: the title names the file
// and marks unsaved changes, and New, Open, Exit and Close ask before they
// drop them.
#include <cstring>

#include "editor/editor_state.h"
#include "editor/recovery.h"

std::string shownFileName(const EditorState* state) {
  if (!state->fileName[0]) return "Untitled";
  const char* slash = std::strrchr(state->fileName, '/');
  return slash ? slash + 1 : state->fileName;
}

void updateTitle(EditorState* state) {
  // "[*]" is where the desktop shows its mark of unsaved changes.
  std::string title = "Wireframe Object Editor - " + shownFileName(state) + "[*]";
  if (recoveryFailing()) title += " - unsaved work is not being kept aside";
  WinSetWindowText(state->dialogWindow, title.c_str());
  WinSendMsg(state->dialogWindow, WM_SETTITLEMARK, MPFROMLONG(hasUnsavedChanges(state) ? TRUE : FALSE), nullptr);
  // Every change of the object or of its name passes here.
  keepRecoveryCurrent(state);
}

bool mayDiscardChanges(HWND dialog, EditorState* state) {
  if (!hasUnsavedChanges(state)) return true;
  const std::string question = "Save changes to " + shownFileName(state) + "?";
  switch (WinMessageBox(HWND_DESKTOP, dialog, question.c_str(), "Quolvane Object Editor", 0,
                        MB_YESNOCANCEL | MB_QUERY)) {
    case MBID_YES:
      return saveObject(dialog, state) != 0;
    case MBID_NO:
      return true;
    default:
      return false;
  }
}
