// The main dialog's procedure: start-up's two messages here, commands and
// control notifications in their own files.
#include <sys/stat.h>

#include <atomic>
#include <cerrno>

#include "editor/editids.h"
#include "editor/editor_state.h"
#include "editor/recovery.h"
#include "model/object_file.h"
#include "platform/dos.h"

namespace {

// The loader's stack request; the layer raises it to what its calls need.
constexpr ULONG kLoaderStack = 8192;

MRESULT initDialog(HWND dialog, EditorState* state) {
  // The loader reads both handles, so they are in place before it starts.
  state->dialogWindow = dialog;
  state->previewWindow = WinWindowFromID(dialog, IDC_PREVIEW);
  rememberLayout(dialog, state);
  std::atomic_ref<LONG>(state->busy).store(1, std::memory_order_release);
  WinSendMsg(dialog, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), nullptr);
  DosCreateThread(&state->loaderThreadId, loaderThread, reinterpret_cast<std::uintptr_t>(state), CREATE_READY,
                  kLoaderStack);
  return nullptr;
}

// The command-line object, read once the pane's size is known. A file that
// cannot be read leaves the editor empty and silent. Its name is kept for
// Save only when nothing is there yet, a new file to be: a file that exists
// but is no object (a text named by mistake) must never be overwritten by a
// Save that asks nothing, so then Save asks for a name as after New.
void loadCommandLineObject(EditorState* state) {
  if (fillLineList(state)) return;
  struct stat entry;
  if (state->fileName[0] && (lstat(state->fileName, &entry) == 0 || errno != ENOENT)) state->fileName[0] = '\0';
}

// The saved rectangle when it lies on the desktop and holds the dialog;
// otherwise the dialog centred, one pixel larger than it is.
void placeWindow(HWND dialog, EditorState* state) {
  RECTL desktop{};
  WinQueryWindowRect(HWND_DESKTOP, &desktop);
  SWP current{};
  WinQueryWindowPos(dialog, &current);
  const LONG left = state->windowRect[0], bottom = state->windowRect[1];
  const LONG right = state->windowRect[2], top = state->windowRect[3];
  const bool usable = right != 0 && top != 0 && left >= 0 && bottom >= 0 && right <= desktop.xRight &&
                      top <= desktop.yTop && current.cx <= right - left && current.cy <= top - bottom;
  LONG x, y, cx, cy;
  if (usable) {
    x = left;
    y = bottom;
    cx = right - left;
    cy = top - bottom;
  } else {
    x = (desktop.xRight - current.cx) / 2;
    y = (desktop.yTop - current.cy) / 2;
    cx = current.cx + 1;
    cy = current.cy + 1;
    state->layout.slack = 1;
  }
  WinSetWindowUShort(dialog, QWS_XRESTORE, static_cast<USHORT>(x));
  WinSetWindowUShort(dialog, QWS_YRESTORE, static_cast<USHORT>(y));
  WinSetWindowPos(dialog, NULLHANDLE, x, y, cx, cy, SWP_SIZE | SWP_MOVE | SWP_SHOW);
}

void loaderDone(HWND dialog, bool axesLoaded, EditorState* state) {
  if (!axesLoaded) {
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Error loading file: PRAXOLIN.DAT", "Quolvane Object Editor", 0,
                  MB_OK | MB_ERROR);
    WinDismissDlg(dialog, 2);
    WinPostMsg(dialog, WM_QUIT, nullptr, nullptr);
    return;
  }
  const bool fileNamed = state->fileName[0] != '\0';
  loadCommandLineObject(state);
  keepListedFile(state);
  updateTitle(state);
  WinInvalidateRect(state->previewWindow, nullptr, FALSE);
  placeWindow(dialog, state);
  RECTL pane;
  if (WinQueryWindowRect(state->previewWindow, &pane)) WinInvalidateRect(state->previewWindow, &pane, FALSE);
  WinShowWindow(dialog, TRUE);
  // What an editor that ended without saving kept aside: of this file, or
  // of any, at a start without one.
  offerRecovery(dialog, state, !fileNamed);
}

// Ends the editor after asking about unsaved changes; false when the person
// chose to stay.
bool closeEditor(HWND dialog, EditorState* state) {
  if (!mayDiscardChanges(dialog, state)) return false;
  WinDismissDlg(dialog, 1);
  WinPostMsg(dialog, WM_QUIT, nullptr, nullptr);
  return true;
}

// The Delete key in the list deletes the selected line; the list hands the
// dialog the keys it has no use for.
bool handleKey(HWND dialog, MPARAM mp1, MPARAM mp2, EditorState* state) {
  const auto flags = static_cast<USHORT>(SHORT1FROMMP(mp1));
  const auto key = static_cast<USHORT>(SHORT2FROMMP(mp2));
  if (!(flags & KC_VIRTUALKEY) || key != VK_DELETE || (flags & (KC_KEYUP | KC_CTRL | KC_ALT))) return false;
  if (WinQueryFocus(HWND_DESKTOP) != WinWindowFromID(dialog, IDC_LINELIST)) return false;
  deleteLine(dialog, state);
  return true;
}

}  // namespace

MRESULT mainDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  EditorState* state = editorState;
  switch (msg) {
    case WM_INITDLG:
      return initDialog(hwnd, state);
    case WM_LOADERDONE:
      loaderDone(hwnd, LONGFROMMP(mp1) != 0, state);
      updateCommandStates(state);
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
    case WM_RECOVERYKEPT:
      noteRecoveryKept(state, LONGFROMMP(mp1));
      return nullptr;
    case WM_READY:
      signalReady();
      return nullptr;
    case WM_COMMAND: {
      const USHORT command = static_cast<USHORT>(SHORT1FROMMP(mp1));
      if (command == IDM_EXIT) {
        if (!closeEditor(hwnd, state)) return nullptr;
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
      }
      // Every other command, DID_OK and DID_CANCEL included, ends here, so
      // Enter and Escape never close the dialog.
      handleCommand(hwnd, command, state);
      updateCommandStates(state);
      return nullptr;
    }
    case WM_CONTROL:
      handleControl(hwnd, static_cast<USHORT>(SHORT1FROMMP(mp1)), static_cast<USHORT>(SHORT2FROMMP(mp1)), state);
      updateCommandStates(state);
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
    case WM_CLOSE:
      closeEditor(hwnd, state);
      return nullptr;
    case WM_CHAR:
      if (handleKey(hwnd, mp1, mp2, state)) {
        updateCommandStates(state);
        return MRFROMLONG(TRUE);
      }
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
    case WM_SIZE:
      layOutDialog(hwnd, state, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
      return nullptr;
    case WM_DESTROY:
      newObject(state);
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}
