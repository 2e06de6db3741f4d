// The signal a program that starts the editor may ask for, to learn when a
// person would see it ready (the start-up benchmark uses it): when
// PRAXOLIN_READY_FD names a descriptor the editor was started with, the
// editor writes one line, "ready", to it once its window first shows the
// list filled and the preview painted, and closes it. Without the variable
// nothing is written; nothing else depends on it.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/editor_state.h"

void notePreviewPainted(EditorState* state) {
  // The list is filled before the window is shown, and the pane paints
  // only the axes and the object once the loader is done.
  if (state->readyNoted || !WinIsWindowVisible(state->dialogWindow)) return;
  state->readyNoted = true;
  // Posted, so that the line goes out after the rest of this paint (the
  // list's included) has reached the screen.
  WinPostMsg(state->dialogWindow, WM_READY, nullptr, nullptr);
}

void signalReady() {
  const char* named = std::getenv("PRAXOLIN_READY_FD");
  if (!named || !*named) return;
  char* end = nullptr;
  const long fd = std::strtol(named, &end, 10);
  if (*end || fd < 0 || fd > 65535) {
    std::fprintf(stderr, "praxolin: PRAXOLIN_READY_FD is no descriptor: %s\n", named);
    return;
  }
  static const char kLine[] = "ready\n";
  if (write(static_cast<int>(fd), kLine, sizeof kLine - 1) != static_cast<ssize_t>(sizeof kLine - 1))
    std::fprintf(stderr, "praxolin: cannot signal readiness on descriptor %ld: %s\n", fd, std::strerror(errno));
  close(static_cast<int>(fd));
}
