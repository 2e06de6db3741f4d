// A second process for the cross-process hook tests. It loads the module
// named on its command line, sets the named entry as a system input hook,
// writes "ready" (or "failed") to standard output and waits until its
// standard input closes. Then it releases the hook when asked to ("release")
// or just ends with it still set ("exit"), as a careless program would.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/dos.h"
#include "platform/hooks.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const HAB hab = 1;  // the chain only asks that an anchor block be given
  HMODULE module = NULLHANDLE;
  PFN entry = nullptr;
  bool ok = DosLoadModule(nullptr, 0, argv[1], &module) == NO_ERROR &&
            DosQueryProcAddr(module, 0, argv[2], &entry) == NO_ERROR &&
            WinSetHook(hab, NULLHANDLE, HK_INPUT, entry, module) == TRUE;
  std::printf(ok ? "ready\n" : "failed\n");
  std::fflush(stdout);
  char buffer[64];
  while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
  }
  if (ok && std::strcmp(argv[3], "release") == 0) WinReleaseHook(hab, NULLHANDLE, HK_INPUT, entry, module);
  return 0;
}
