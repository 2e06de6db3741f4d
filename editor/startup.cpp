// Program start-up and shutdown, and the program-wide values.
#include <cstdlib>
#include <cstring>

#include "editor/command_line.h"
#include "editor/editids.h"
#include "editor/editor_state.h"
#include "editor/recovery.h"
#include "editor/resources/resources.h"
#include "platform/dos.h"

HAB anchorBlock;
HMQ mainQueue;
EditorState* editorState;
PFNWP previousPreviewProc;
char textBuffer[256];

bool setFileName(EditorState* state, const char* name) {
  const std::size_t length = std::strlen(name);
  if (length > kMaxFileName) return false;
  std::memcpy(state->fileName, name, length + 1);
  return true;
}

namespace {

void shutDown(HWND dialog, HPOINTER icon, HACCEL keys) {
  WinDestroyPointer(icon);
  WinDestroyAccelTable(keys);
  // The dialog's WM_DESTROY empties the edited object, the list and its links.
  WinDestroyWindow(dialog);
  stopRecovery();
  endSaverPreviews();
  WinDestroyMsgQueue(mainQueue);
  WinTerminate(anchorBlock);
  freeObject(&editorState->axesDisplay);
  freeObject(&editorState->objectDisplay);
  freeObject(&editorState->lineDisplay);
  freeLines(&editorState->axesModel);
  freeLines(&editorState->objectModel);
  freeLines(&editorState->lineModel);
  // The reader frees what it was given, and what it read if start-up ended
  // before the dialog took it.
  stopObjectReader();
  delete editorState;
  editorState = nullptr;
}

}  // namespace

int runEditor(int argc, char** argv) {
  DATETIME now{};
  DosGetDateTime(&now);
  std::srand(now.hundredths);

  anchorBlock = WinInitialize(0);
  mainQueue = WinCreateMsgQueue(anchorBlock, 0);

  editorState = new EditorState();
  const LineRecord origin{};
  prependLine(&editorState->lineModel, &origin);
  copyObject(&editorState->lineModel, &editorState->lineDisplay);

  // The program entry has answered --help, --version and a misused command
  // line already; what is left names at most the file to edit. A name too
  // long to keep is refused outright: the editor starts empty, as it would
  // with a file that cannot be read.
  const char* file = readCommandLine(argc, argv).file;
  if (file && setFileName(editorState, file)) startReadingCommandLineObject(file);

  registerEditorResources();
  // WM_INITDLG has already put the dialog's and the pane's handles into the
  // state, before the loader thread that reads them started; storing them
  // again here would race with that thread for nothing.
  const HWND dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, mainDialogProc, NULLHANDLE, IDD_MAIN, nullptr);

  const HWND preview = WinWindowFromID(dialog, IDC_PREVIEW);
  previousPreviewProc = WinSubclassWindow(preview, previewWindowProc);

  const HPOINTER icon = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, IDP_ICON);
  editorState->menuWindow = WinLoadMenu(dialog, NULLHANDLE, IDM_MENU);
  const HACCEL keys = WinLoadAccelTable(anchorBlock, NULLHANDLE, IDA_KEYS);
  WinSetAccelTable(anchorBlock, keys, dialog);

  SWCNTRL entry{};
  entry.hwnd = dialog;
  entry.hwndIcon = icon;
  entry.uchVisibility = SWL_VISIBLE;
  entry.fbJump = SWL_JUMPABLE;
  std::strcpy(entry.szSwtitle, "Wireframe Object Editor");
  WinAddSwitchEntry(&entry);
  WinSendMsg(dialog, WM_SETICON, MPFROMLONG(static_cast<LONG>(icon)), nullptr);

  if (dialog) {
    QMSG message;
    while (WinGetMsg(anchorBlock, &message, NULLHANDLE, 0, 0)) WinDispatchMsg(anchorBlock, &message);
  }

  shutDown(dialog, icon, keys);
  return 0;
}
