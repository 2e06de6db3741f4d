// A stand-in screen saver in a process of its own, on the real layer: it
// loads TUVIX, sets the hooks, blocks keystrokes, writes "ready" and waits
// until its standard input closes; then it releases the hooks ("release")
// or ends with them set ("exit").
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/dos.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  HMODULE module = NULLHANDLE;
  PFN init = nullptr, block = nullptr, release = nullptr;
  bool ok = DosLoadModule(nullptr, 0, "TUVIX", &module) == NO_ERROR &&
            DosQueryProcAddr(module, 0, "initLockupHook", &init) == NO_ERROR &&
            DosQueryProcAddr(module, 0, "initInputHook", &block) == NO_ERROR &&
            DosQueryProcAddr(module, 0, "releaseLockupHook", &release) == NO_ERROR;
  // The hooks only need an anchor block to be given; this process takes no
  // messages of its own.
  ok = ok && reinterpret_cast<BOOL (*)(HAB, HMQ, ULONG)>(init)(1, NULLHANDLE, 0) == TRUE;
  if (ok) reinterpret_cast<BOOL (*)()>(block)();
  std::printf(ok ? "ready\n" : "failed\n");
  std::fflush(stdout);
  char buffer[16];
  while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
  }
  if (ok && std::strcmp(argv[1], "release") == 0) reinterpret_cast<void (*)()>(release)();
  return 0;
}
