// The File, Edit and Window menus: New, Open, Save, Save As, Undo, Redo,
// Save Position and About (Exit and Close end the loop in the dialog
// procedure), and the message boxes they show.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "editor/editids.h"
#include "editor/editor_state.h"
#include "editor/recovery.h"
#include "model/object_file.h"
#include "model/view_transform.h"
#include "platform/profile.h"

namespace {

constexpr const char* kTitle = "Quolvane Object Editor";

// Message texts are formatted whole, whatever the length of the file name;
// a box never shows a name cut short.
void showFileMessage(HWND dialog, const char* format, const char* name, ULONG style) {
  const int length = std::snprintf(nullptr, 0, format, name);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, name);
  text.resize(static_cast<std::size_t>(length));
  WinMessageBox(HWND_DESKTOP, dialog, text.c_str(), kTitle, 0, style);
}

// The standard file dialog with the object-file mask; true when a file was
// chosen, whose name is then in dialog.szFullFile.
bool askForFile(HWND owner, FILEDLG* fileDialog, ULONG flags) {
  std::memset(fileDialog, 0, sizeof *fileDialog);
  fileDialog->cbSize = sizeof *fileDialog;
  fileDialog->fl = flags | FDS_CENTER;
  std::strcpy(fileDialog->szFullFile, "*.lnz");
  return WinFileDlg(HWND_DESKTOP, owner, fileDialog) && fileDialog->lReturn == DID_OK;
}

void openObject(HWND dialog, EditorState* state) {
  if (!mayDiscardChanges(dialog, state)) return;
  FILEDLG fileDialog;
  if (askForFile(dialog, &fileDialog, FDS_OPEN_DIALOG)) {
    // The file is read aside first: the object, the list and the name are
    // replaced only by an object that was read, so a file chosen by
    // mistake costs nothing.
    const char* name = fileDialog.szFullFile;
    ObjectFileReader file;
    WireObject header;
    clearObject(&header);
    // Once its header is read, the rest of a file cannot fail to read.
    if (std::strlen(name) > kMaxFileName || openObjectFile(name, &file, &header) != OBJ_OK) {
      showFileMessage(dialog, "Error opening file: %s", name, MB_OK | MB_ERROR);
    } else {
      newObject(state);
      startReadingObject(&file, header);
      setFileName(state, name);
      fillLineList(state);
      keepListedFile(state);
      updateTitle(state);
      offerRecovery(dialog, state, false);
    }
  }
  invalidatePreview(state);
}

// The box after a save, and the title: a written file clears the mark of
// unsaved changes; a Save As that failed may still have changed the name.
void reportSave(HWND dialog, EditorState* state, bool saved, const char* name) {
  if (saved) {
    markSaved(state);
    showFileMessage(dialog, "File %s saved.", name, MB_OK | MB_INFORMATION);
  } else {
    updateTitle(state);
    showFileMessage(dialog, "Error saving file: %s.", name, MB_OK | MB_ERROR);
  }
}

void saveAs(HWND dialog, EditorState* state) {
  FILEDLG fileDialog;
  const int saved = saveObjectAs(dialog, &fileDialog, state);
  // A cancelled dialog saves nothing and says nothing.
  if (fileDialog.lReturn != DID_OK) return;
  reportSave(dialog, state, saved, fileDialog.szFullFile);
}

// Whether the last part of the path has an extension: a dot that does not
// begin it (".lnz" alone is a name, as ".profile" is).
bool hasExtension(const char* name) {
  const char* slash = std::strrchr(name, '/');
  const char* base = slash ? slash + 1 : name;
  const char* dot = std::strrchr(base, '.');
  return dot && dot != base;
}

}  // namespace

void newObject(EditorState* state) {
  const HWND dialog = state->dialogWindow;
  state->angleX = state->angleY = state->angleZ = 0.0f;
  for (USHORT id : {IDC_ROTATE_X, IDC_ROTATE_Y, IDC_ROTATE_Z})
    WinSendDlgItemMsg(dialog, id, SPBM_SETCURRENTVALUE, MPFROMLONG(0), nullptr);
  freeObjectAside(&state->objectModel, &state->objectDisplay);
  state->fileName[0] = '\0';
  // The history goes with the object; what it holds of the object's lines
  // is freed here, the rest went with the object.
  clearHistory(state);
  state->lineTakenOut = false;
  WinSendDlgItemMsg(dialog, IDC_LINELIST, LM_DELETEALL, nullptr, nullptr);
  keepListedObject(state);
  invalidatePreview(state);
}

int saveObjectAs(HWND dialog, FILEDLG* fileDialog, EditorState* state) {
  if (!askForFile(dialog, fileDialog, FDS_SAVEAS_DIALOG)) return 0;
  // A name typed without an extension gets the object files' own, or the
  // Open dialog's "*.lnz" would hide the file afterwards.
  char* name = fileDialog->szFullFile;
  if (!hasExtension(name)) {
    if (std::strlen(name) + 4 >= sizeof fileDialog->szFullFile) return 0;
    std::strcat(name, ".lnz");
  }
  // A name too long to keep is refused, never cut: a cut name would save to
  // a different file.
  if (!setFileName(state, name)) return 0;
  return writeList(dialog, name, state) ? 1 : 0;
}

int saveObject(HWND dialog, EditorState* state) {
  // An empty list is written too: its file holds the header only, not the
  // lines that were deleted.
  if (state->fileName[0]) {
    const int saved = writeList(dialog, state->fileName, state) ? 1 : 0;
    reportSave(dialog, state, saved, state->fileName);
    return saved;
  }
  // Without a name, Save is Save As, and a cancelled dialog saves and says
  // nothing.
  FILEDLG fileDialog;
  const int saved = saveObjectAs(dialog, &fileDialog, state);
  if (fileDialog.lReturn != DID_OK) return 0;
  reportSave(dialog, state, saved, fileDialog.szFullFile);
  return saved;
}

void saveWindowPos(HWND dialog, EditorState* state) {
  const HINI profile = PrfOpenProfile(WinQueryAnchorBlock(dialog), "saver.ini");
  if (!profile) {
    WinMessageBox(HWND_DESKTOP, dialog, "Error opening file SAVER.INI.\nNo settings saved.", "Quolvane Editor Error", 0,
                  MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  SWP position{};
  WinQueryWindowPos(dialog, &position);
  // A window that hangs over an edge of the desktop is saved moved back
  // onto it with its size kept: that is a rectangle the next start accepts,
  // so the window comes back where the person put it, as near as the screen
  // allows.
  RECTL desktop{};
  WinQueryWindowRect(HWND_DESKTOP, &desktop);
  position.x = std::max<LONG>(0, std::min(position.x, desktop.xRight - position.cx));
  position.y = std::max<LONG>(0, std::min(position.y, desktop.yTop - position.cy));
  state->windowRect[0] = position.x;
  state->windowRect[1] = position.y;
  state->windowRect[2] = position.x + position.cx;
  state->windowRect[3] = position.y + position.cy;
  PrfWriteProfileData(profile, "PRAXOLIN", "WindowPos", state->windowRect, sizeof state->windowRect);
  PrfCloseProfile(profile);
}

void handleCommand(HWND dialog, USHORT command, EditorState* state) {
  switch (command) {
    case IDM_NEW:
      if (mayDiscardChanges(dialog, state)) {
        newObject(state);
        updateTitle(state);
      }
      break;
    case IDM_OPEN:
      openObject(dialog, state);
      break;
    case IDM_SAVE:
      saveObject(dialog, state);
      break;
    case IDM_SAVEAS:
      saveAs(dialog, state);
      break;
    case IDM_SAVEPOS:
      saveWindowPos(dialog, state);
      break;
    case IDM_ABOUT:
      WinDlgBox(HWND_DESKTOP, dialog, aboutDialogProc, NULLHANDLE, IDD_ABOUT, nullptr);
      break;
    case IDC_ADD:
      addLine(state);
      break;
    case IDC_EDIT:
      editLine(state);
      break;
    case IDC_DELETE:
      deleteLine(dialog, state);
      break;
    case IDM_UNDO:
      undoStep(state);
      break;
    case IDM_REDO:
      redoStep(state);
      break;
    default:
      break;
  }
}

MRESULT aboutDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    RECTL desktop{};
    WinQueryWindowRect(HWND_DESKTOP, &desktop);
    SWP size{};
    WinQueryWindowPos(hwnd, &size);
    WinSetWindowPos(hwnd, NULLHANDLE, (desktop.xRight - size.cx) / 2, (desktop.yTop - size.cy) / 2, size.cx, size.cy,
                    SWP_MOVE | SWP_SHOW);
    return nullptr;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
