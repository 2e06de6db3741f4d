// The File, Edit and Window menus: New, Open, Save, Save As, Undo, Redo,
// Save Position and About (Exit and Close end the loop in the dialog
// procedure; Object Settings and Preview in Saver have files of their own),
// and the message boxes they show.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "editor/editids.h"
#include "editor/editor_state.h"
#include "editor/object_recognition.h"
#include "editor/recovery.h"
#include "model/object_file.h"
#include "model/view_transform.h"
#include "platform/profile.h"

namespace {

constexpr const char* kTitle = "Quolvane Object Editor";
// The file dialog's filter; a Save As dialog adds its extension to a name
// typed without one, before it asks whether to replace an existing file.
constexpr const char* kObjectFiles = "Wireframe objects (*.lnz)";

// A box naming the file, with the reason below it on a line of its own when
// there is one. Texts are formatted whole, whatever the length of the name.
void showFileMessage(HWND dialog, const std::string& text, const std::string& reason, ULONG style) {
  const std::string shown = reason.empty() ? text : text + "\n" + reason;
  WinMessageBox(HWND_DESKTOP, dialog, shown.c_str(), kTitle, 0, style);
}

// The standard file dialog for object files, started in the folder of the
// edited file (the current folder when there is none); Save As starts with
// that file's name filled in. True when a file was chosen, whose name is
// then in dialog.szFullFile.
bool askForFile(HWND owner, FILEDLG* fileDialog, ULONG flags, const EditorState* state) {
  std::memset(fileDialog, 0, sizeof *fileDialog);
  fileDialog->cbSize = sizeof *fileDialog;
  fileDialog->fl = flags | FDS_CENTER;
  fileDialog->pszIType = kObjectFiles;
  const std::string current = state->fileName;
  std::string start = "*.lnz";
  if ((flags & FDS_SAVEAS_DIALOG) && !current.empty()) {
    start = current;
  } else if (const std::size_t slash = current.rfind('/'); slash != std::string::npos) {
    start = current.substr(0, slash + 1) + start;
  }
  if (start.size() >= sizeof fileDialog->szFullFile) start = "*.lnz";
  std::memcpy(fileDialog->szFullFile, start.c_str(), start.size() + 1);
  return WinFileDlg(HWND_DESKTOP, owner, fileDialog) && fileDialog->lReturn == DID_OK;
}

void openObject(HWND dialog, EditorState* state) {
  if (!mayDiscardChanges(dialog, state)) return;
  FILEDLG fileDialog;
  if (askForFile(dialog, &fileDialog, FDS_OPEN_DIALOG, state)) {
    // The file is read aside first: the object, the list and the name are
    // replaced only by an object that was read, so a file chosen by
    // mistake costs nothing, and a file that is no object is never taken
    // for one (and later saved over).
    const char* name = fileDialog.szFullFile;
    ObjectFileReader file;
    WireObject header;
    clearObject(&header);
    std::string reason = std::strerror(ENAMETOOLONG);
    // Once its header is read, the rest of a file cannot fail to read.
    if (std::strlen(name) > kMaxFileName || !openEditableObject(name, &file, &header, &reason)) {
      showFileMessage(dialog, std::string("Error opening file: ") + name, reason, MB_OK | MB_ERROR);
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

// The box after a save. A written file clears the mark of unsaved changes;
// one that was not gives the system's reason.
void reportSave(HWND dialog, EditorState* state, bool saved, const char* name, int error) {
  if (saved) {
    markSaved(state);
    showFileMessage(dialog, std::string("File ") + name + " saved.", "", MB_OK | MB_INFORMATION);
  } else {
    showFileMessage(dialog, std::string("Error saving file: ") + name + ".",
                    error ? std::strerror(error) : "a value does not fit its columns", MB_OK | MB_ERROR);
  }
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

int saveObjectAs(HWND dialog, EditorState* state) {
  FILEDLG fileDialog;
  if (!askForFile(dialog, &fileDialog, FDS_SAVEAS_DIALOG, state)) return 0;
  const char* name = fileDialog.szFullFile;
  // A name too long to keep is refused, never cut: a cut name would save to
  // a different file.
  int error = ENAMETOOLONG;
  const bool saved = std::strlen(name) <= kMaxFileName && writeList(dialog, name, state, &error);
  // Only a written file becomes the edited one: after a failed Save As, the
  // title and the next Save still name the file the object came from.
  if (saved) setFileName(state, name);
  reportSave(dialog, state, saved, name, error);
  return saved ? 1 : 0;
}

int saveObject(HWND dialog, EditorState* state) {
  // Without a name, Save is Save As.
  if (!state->fileName[0]) return saveObjectAs(dialog, state);
  // An empty list is written too: its file holds the header only, not the
  // lines that were deleted.
  int error = 0;
  const bool saved = writeList(dialog, state->fileName, state, &error);
  reportSave(dialog, state, saved, state->fileName, error);
  return saved ? 1 : 0;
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
      saveObjectAs(dialog, state);
      break;
    case IDM_SAVEPOS:
      saveWindowPos(dialog, state);
      break;
    case IDM_PREVIEW:
      previewInSaver(dialog, state);
      break;
    case IDM_SETTINGS:
      editObjectSettings(dialog, state);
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
    case IDM_ZOOMIN:
      zoomPreviewByStep(state, 1);
      break;
    case IDM_ZOOMOUT:
      zoomPreviewByStep(state, -1);
      break;
    case IDM_ZOOMFIT:
      fitPreview(state);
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
