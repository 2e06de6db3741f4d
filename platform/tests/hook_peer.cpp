// A second process for the cross-process hook tests:
//
//   hook_peer MODULE ENTRY[,ENTRY...] MODE
//
// It loads the module, sets each named entry as a system input hook, in
// order, and writes "ready" (or "failed") to standard output. Then it reads
// commands from standard input: "release" releases every hook it set and
// writes "released", and the peer stays. When its standard input closes it
// ends: releasing the hooks still set when MODE is "release", or just
// ending with them set ("exit"), as a careless program would.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/hooks.h"

namespace {

const HAB hab = 1;  // the chain only asks that an anchor block be given

void releaseAll(std::vector<PFN>& hooks, HMODULE module) {
  for (PFN entry : hooks) WinReleaseHook(hab, NULLHANDLE, HK_INPUT, entry, module);
  hooks.clear();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  HMODULE module = NULLHANDLE;
  std::vector<PFN> hooks;
  bool ok = DosLoadModule(nullptr, 0, argv[1], &module) == NO_ERROR;
  std::string entries = argv[2];
  for (size_t start = 0; ok && start <= entries.size();) {
    size_t end = entries.find(',', start);
    if (end == std::string::npos) end = entries.size();
    PFN entry = nullptr;
    ok = DosQueryProcAddr(module, 0, entries.substr(start, end - start).c_str(), &entry) == NO_ERROR &&
         WinSetHook(hab, NULLHANDLE, HK_INPUT, entry, module) == TRUE;
    if (ok) hooks.push_back(entry);
    start = end + 1;
  }
  std::printf(ok ? "ready\n" : "failed\n");
  std::fflush(stdout);
  std::string command;
  while (std::getline(std::cin, command)) {
    if (command == "release") {
      releaseAll(hooks, module);
      std::printf("released\n");
      std::fflush(stdout);
    }
  }
  if (std::strcmp(argv[3], "release") == 0) releaseAll(hooks, module);
  return 0;
}
