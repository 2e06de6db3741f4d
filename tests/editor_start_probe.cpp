// The editor's start-up, in a process of its own: runs the real editor in a
// scratch folder with the reference axes, waits until its window shows,
// closes it, and writes "shown" (or "not shown"). Exits with the editor's
// exit code.
#include <cstdio>

#include "editor/tests/editor_session.h"

int main() {
  EditorSession session;
  bool shown = false;
  int code = session.run({}, [&](Driver& driver) {
    shown = driver.waitUntilShown();
    driver.close();
  });
  std::printf(shown ? "shown\n" : "not shown\n");
  return code;
}
