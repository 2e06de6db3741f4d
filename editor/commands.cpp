// The File and Window menus: New, Open, Save, Save As, Save Position and
// About (Exit and Close end the loop in the dialog procedure), and the
// message boxes they show.
#include <cstdio>
#include <cstring>
#include <string>

#include "editor/editids.h"
#include "editor/editor_state.h"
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

LONG itemCount(HWND dialog) {
  return LONGFROMMR(WinSendDlgItemMsg(dialog, IDC_LINELIST, LM_QUERYITEMCOUNT, nullptr, nullptr));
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

// Writes the list as an object with the header of the object read last.
bool writeList(HWND dialog, const char* fileName, const EditorState* state) {
  WireObject* object = buildObjectFromList(dialog, IDC_LINELIST);
  object->header = state->objectModel.header;
  const ObjectFileStatus status = writeObjectFile(fileName, object);
  freeObject(&object);
  return status == OBJ_OK;
}

void openObject(HWND dialog, EditorState* state) {
  FILEDLG fileDialog;
  if (askForFile(dialog, &fileDialog, FDS_OPEN_DIALOG)) {
    // The old object goes as soon as a file is chosen, readable or not.
    newObject(state);
    const char* name = fileDialog.szFullFile;
    if (std::strlen(name) <= kMaxFileName && loadObject(state, name)) {
      setFileName(state, name);
    } else {
      showFileMessage(dialog, "Error opening file: %s", name, MB_OK | MB_ERROR);
    }
  }
  invalidatePreview(state);
}

void save(HWND dialog, EditorState* state) {
  if (itemCount(dialog) < 1) return;
  bool saved;
  if (!state->fileName[0]) {
    FILEDLG fileDialog;
    saved = saveObjectAs(dialog, &fileDialog, state);
  } else {
    saved = writeList(dialog, state->fileName, state);
  }
  if (saved)
    showFileMessage(dialog, "File %s saved.", state->fileName, MB_OK | MB_INFORMATION);
  else
    showFileMessage(dialog, "Error saving file: %s.", state->fileName, MB_OK | MB_ERROR);
}

void saveAs(HWND dialog, EditorState* state) {
  FILEDLG fileDialog;
  if (saveObjectAs(dialog, &fileDialog, state))
    showFileMessage(dialog, "File %s saved.", fileDialog.szFullFile, MB_OK | MB_INFORMATION);
  else
    showFileMessage(dialog, "Error saving file: %s.", fileDialog.szFullFile, MB_OK | MB_ERROR);
}

}  // namespace

bool loadObject(EditorState* state, const char* name) {
  if (readObjectFile(name, &state->objectModel, true, true) != OBJ_OK) {
    freeLines(&state->objectModel);
    return false;
  }
  copyObject(&state->objectModel, &state->objectDisplay);
  fillLineList(state);
  RECTL pane;
  if (WinQueryWindowRect(state->previewWindow, &pane)) scaleToPane(&state->objectModel, &pane);
  return true;
}

void newObject(EditorState* state) {
  const HWND dialog = state->dialogWindow;
  state->angleX = state->angleY = state->angleZ = 0.0f;
  for (USHORT id : {IDC_ROTATE_X, IDC_ROTATE_Y, IDC_ROTATE_Z})
    WinSendDlgItemMsg(dialog, id, SPBM_SETCURRENTVALUE, MPFROMLONG(0), nullptr);
  freeObject(&state->objectDisplay);
  freeLines(&state->objectModel);
  state->fileName[0] = '\0';
  const LONG count = itemCount(dialog);
  for (LONG index = 0; index < count; ++index)
    delete static_cast<ListItemLink*>(
        PVOIDFROMMR(WinSendDlgItemMsg(dialog, IDC_LINELIST, LM_QUERYITEMHANDLE, MPFROMLONG(index), nullptr)));
  WinSendDlgItemMsg(dialog, IDC_LINELIST, LM_DELETEALL, nullptr, nullptr);
  invalidatePreview(state);
}

WireObject* buildObjectFromList(HWND dialog, USHORT listId) {
  WireObject* object = new WireObject;
  clearObject(object);
  // The list box is looked up once: a large object means one text per line.
  const HWND list = WinWindowFromID(dialog, listId);
  const LONG count = LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, nullptr, nullptr));
  for (LONG index = 0; index < count; ++index) {
    WinSendMsg(list, LM_QUERYITEMTEXT, MPFROMITEMANDSIZE(index, sizeof textBuffer), MPFROMP(textBuffer));
    // Only the editor's own texts are lines.
    if (std::strlen(textBuffer) != kLineTextLength) continue;
    LONG values[6];
    parseLineText(textBuffer, values);
    const LineRecord line{values[0], values[1], values[2], values[3], values[4], values[5]};
    appendLine(object, &line);
  }
  return object;
}

int saveObjectAs(HWND dialog, FILEDLG* fileDialog, EditorState* state) {
  if (!askForFile(dialog, fileDialog, FDS_SAVEAS_DIALOG)) return 0;
  // A name too long to keep is refused, never cut: a cut name would save to
  // a different file.
  if (!setFileName(state, fileDialog->szFullFile)) return 0;
  return writeList(dialog, fileDialog->szFullFile, state) ? 1 : 0;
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
  // A window that hangs over the left or bottom edge is saved smaller by
  // twice the overhang, so that the next start centres it instead.
  if (position.x < 0) {
    position.cx += 2 * position.x;
    position.x = 0;
  }
  if (position.y < 0) {
    position.cy += 2 * position.y;
    position.y = 0;
  }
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
      newObject(state);
      break;
    case IDM_OPEN:
      openObject(dialog, state);
      break;
    case IDM_SAVE:
      save(dialog, state);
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
