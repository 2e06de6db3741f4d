#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include "editor/editor_state.h"

int main(int argc, char** argv) {
  // The editor cannot go on with a line or an object missing, so running
  // out of memory ends it, with a message instead of an abort's core dump.
  try {
    return runEditor(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("praxolin: out of memory\n", stderr);
    return EXIT_FAILURE;
  }
}
