// A program that locks the desktop up, for the lockup tests: says "locked"
// or "refused" after WinLockupSystem, then for each line "unlock PASSWORD"
// on its standard input says "unlocked" or "refused", until its input ends
// (or it is killed, to show that the lock outlives it).
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/lockup.h"
#include "platform/pmwin.h"

int main() {
  HAB hab = WinInitialize(0);
  std::printf("%s\n", WinLockupSystem(hab) ? "locked" : "refused");
  std::fflush(stdout);
  for (std::string line; std::getline(std::cin, line);) {
    if (line.rfind("unlock ", 0) != 0) continue;
    std::printf("%s\n", WinUnlockSystem(hab, line.c_str() + 7) ? "unlocked" : "refused");
    std::fflush(stdout);
  }
  return 0;
}
