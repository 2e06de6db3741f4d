// A stand-in screen saver (or any other program that loads TUVIX) in a
// process of its own, on the real layer. It loads the library by its module
// name once, writes "ready" (or "failed"), then carries out one command per
// line of its standard input and answers each with one line:
//
//   init          initLockupHook(its anchor block, no queue) -> "TRUE"/"FALSE"
//   init-refused  initLockupHook with no anchor block, which WinSetHook
//                 refuses                                  -> "TRUE"/"FALSE"
//   block         initInputHook                             -> "done"
//   release       releaseLockupHook                         -> "done"
//   uses          hands back its own use of the module and checks that it
//                 was the last: "uses=1" when the library neither kept a use
//                 of its own nor handed back one it did not hold
//
// At the end of its input it ends, with whatever hooks are still set.
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/dos.h"
#include "platform/pmwin.h"

namespace {

template <typename F>
F entry(HMODULE module, const char* name) {
  PFN address = nullptr;
  return DosQueryProcAddr(module, 0, name, &address) == NO_ERROR ? reinterpret_cast<F>(address) : nullptr;
}

}  // namespace

int main() {
  // A program of the desktop, as the screen saver is: the library's alarm
  // needs one.
  HAB hab = WinInitialize(0);
  HMODULE module = NULLHANDLE;
  if (DosLoadModule(nullptr, 0, "TUVIX", &module) != NO_ERROR) {
    std::printf("failed\n");
    return 1;
  }
  auto init = entry<BOOL (*)(HAB, HMQ, ULONG)>(module, "initLockupHook");
  auto block = entry<BOOL (*)()>(module, "initInputHook");
  auto release = entry<void (*)()>(module, "releaseLockupHook");
  std::printf(init && block && release ? "ready\n" : "failed\n");
  std::fflush(stdout);
  std::string command;
  while (std::getline(std::cin, command)) {
    std::string answer = "unknown command";
    // This process takes no messages of its own, so it names no queue.
    if (command == "init" || command == "init-refused") {
      answer = init(command == "init" ? hab : NULLHANDLE, NULLHANDLE, 0) ? "TRUE" : "FALSE";
    } else if (command == "block") {
      block();
      answer = "done";
    } else if (command == "release") {
      release();
      answer = "done";
    } else if (command == "uses") {
      int uses = 0;
      while (DosFreeModule(module) == NO_ERROR) ++uses;
      answer = "uses=" + std::to_string(uses);
    }
    std::printf("%s\n", answer.c_str());
    std::fflush(stdout);
  }
  return 0;
}
