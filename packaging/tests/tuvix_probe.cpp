// What a screen saver does first: load the hook library and look up its
// exports, built with nothing but what pkg-config gives for tuvix.
#include <dlfcn.h>

#include <cstdio>
#include <initializer_list>

#include "tuvix.h"

int main() {
  void* library = dlopen(MODULE_DIR "/libtuvix.so", RTLD_LAZY);
  if (!library) return std::puts(dlerror()), 1;
  for (const char* name : {"unSetLockup", "setLockupHook", "initInputHook", "initLockupHook", "releaseInputHook",
                           "releaseLockupHook", "InputHook", "LockupHook"})
    if (!dlsym(library, name)) return std::printf("%s: missing %s\n", TUVIX_DESCRIPTION, name), 1;
  return 0;
}
