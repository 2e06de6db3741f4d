#include <cstdio>
#include <cstdlib>
#include <exception>
#include <initializer_list>
#include <new>

#include "editor/editor_state.h"

namespace {

bool hasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Without a display the toolkit would abort with a core dump and advice to
  // reinstall; say what is missing and how to run the editor anyway.
  if (!hasDisplay()) {
    std::fputs("praxolin: no display to open the window on (DISPLAY is not set); "
               "run it in a virtual X server: xvfb-run -a praxolin [file.lnz]\n",
               stderr);
    return EXIT_FAILURE;
  }
  // The editor cannot go on with a line or an object missing, so running
  // out of memory ends it, with a message instead of an abort's core dump.
  try {
    return runEditor(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("praxolin: out of memory\n", stderr);
    return EXIT_FAILURE;
  }
}
