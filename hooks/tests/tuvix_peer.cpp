// Another process of the same user with the built libtuvix.so loaded, for
// the cross-process tests. The desktop calls the library makes come from
// the fake, which this program exports for the library to bind to.
//
// Arguments are steps, done in order:
//   block          initInputHook
//   password:TEXT  setLockupHook(TEXT)
//   report         writes "keys=1" or "keys=0": whether InputHook now
//                  swallows a character
//   init           writes "init=TRUE" or "init=FALSE": initLockupHook's result
//   hold           writes "ready" and waits until standard input brings a
//                  line or closes
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/handles.h"
#include "platform/messages.h"

int main(int argc, char** argv) {
  void* library = dlopen(TUVIX_LIBRARY_PATH, RTLD_NOW | RTLD_GLOBAL);
  if (library == nullptr) {
    std::printf("load failed\n");
    return 2;
  }
  auto initInputHook = reinterpret_cast<BOOL (*)()>(dlsym(library, "initInputHook"));
  auto setLockupHook = reinterpret_cast<BOOL (*)(const char*, USHORT)>(dlsym(library, "setLockupHook"));
  auto inputHook = reinterpret_cast<BOOL (*)(HAB, QMSG*, ULONG)>(dlsym(library, "InputHook"));
  auto initLockupHook = reinterpret_cast<BOOL (*)(HAB, HMQ, ULONG)>(dlsym(library, "initLockupHook"));
  if (initInputHook == nullptr || setLockupHook == nullptr || inputHook == nullptr || initLockupHook == nullptr)
    return 3;

  for (int i = 1; i < argc; ++i) {
    std::string step = argv[i];
    if (step == "block") {
      initInputHook();
    } else if (step.rfind("password:", 0) == 0) {
      setLockupHook(step.c_str() + 9, 0);
    } else if (step == "report") {
      QMSG msg{};
      msg.msg = WM_CHAR;
      std::printf("keys=%d\n", inputHook(1, &msg, 1) ? 1 : 0);
    } else if (step == "init") {
      std::printf("init=%s\n", initLockupHook(1, 2, 0) ? "TRUE" : "FALSE");
    } else if (step == "hold") {
      std::printf("ready\n");
      std::fflush(stdout);
      char c = 0;
      while (c != '\n' && read(STDIN_FILENO, &c, 1) == 1) {
      }
    } else {
      return 4;
    }
    std::fflush(stdout);
  }
  dlclose(library);
  return 0;
}
