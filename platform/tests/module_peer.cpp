// A second process for the module-loading tests, which need a library
// search path of their own: the dynamic loader reads LD_LIBRARY_PATH once,
// when a program starts. Loads the module named on the command line and
// writes DosLoadModule's return code.
#include <cstdio>

#include "platform/dos.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  HMODULE module = NULLHANDLE;
  std::printf("%lu\n", static_cast<unsigned long>(DosLoadModule(nullptr, 0, argv[1], &module)));
  return 0;
}
