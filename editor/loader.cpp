// The loader thread: while the dialog is still hidden it reads the saved
// window position and the reference axes and sets up the spin buttons, then
// hands over to the main thread with WM_LOADERDONE.
//
// No locks: the loader writes windowRect, the axes and viewDistance before it
// clears busy and posts the message. The main thread reads windowRect only
// when the message arrives, and the preview reads the axes only once busy is
// clear, which the atomic store and load order after those writes.
#include <atomic>

#include "editor/editids.h"
#include "editor/editor_state.h"
#include "model/object_file.h"
#include "model/view_scene.h"
#include "platform/profile.h"

void readWindowPos(HWND dialog, EditorState* state) {
  const HINI profile = PrfOpenProfile(WinQueryAnchorBlock(dialog), "saver.ini");
  if (!profile) return;
  // A missing key leaves the rectangle as it is; a shorter value fills only
  // its own length.
  ULONG size = sizeof state->windowRect;
  PrfQueryProfileData(profile, "PRAXOLIN", "WindowPos", state->windowRect, &size);
  PrfCloseProfile(profile);
}

int loadReferenceAxes(EditorState* state) {
  if (readObjectFile("praxolin.dat", &state->axesModel, false, true) != OBJ_OK) return 0;
  RECTL pane{};
  WinQueryWindowRect(state->previewWindow, &pane);
  fitAxesToPane(&state->axesModel, pane);
  copyObject(&state->axesModel, &state->axesDisplay);
  state->viewDistance = viewDistanceOf(pane);
  return 1;
}

void loaderThread(std::uintptr_t argument) {
  auto* state = reinterpret_cast<EditorState*>(argument);
  const HAB hab = WinInitialize(0);
  const HMQ queue = WinCreateMsgQueue(hab, 0);
  readWindowPos(state->dialogWindow, state);
  const int axesLoaded = loadReferenceAxes(state);
  setupSpinButtons(state->dialogWindow, state);
  WinDestroyMsgQueue(queue);
  WinTerminate(hab);
  std::atomic_ref<LONG>(state->busy).store(0, std::memory_order_release);
  // Addressed to the dialog itself, so the main loop dispatches it to
  // mainDialogProc like any other message.
  WinPostMsg(state->dialogWindow, WM_LOADERDONE, MPFROMLONG(axesLoaded), nullptr);
}
