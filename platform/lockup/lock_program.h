// praxolin-lock as the layer runs it: the program that holds the desktop
// lockup (grabs, the window over everything, the unlock prompt), started by
// WinLockupSystem and asked to unlock by WinUnlockSystem over a stream
// socket that only the two share. Internal to the layer.
//
// The program is found beside the running program or in the installed
// bin/ folder, never in the current folder or on PATH. It runs in a session
// of its own and outlives this process: whatever ends this process, the
// screen stays locked until the password is given.
#pragma once

#ifndef PLATFORM_INTERNALS
#error "internal to the desktop layer: include its public calls from platform/include/platform"
#endif

#include <sys/types.h>

#include <cstddef>
#include <string>

struct LockProgram {
  pid_t pid = -1;
  int channel = -1;
  unsigned long saverWindow = 0;  // the X window it hands screen savers
};

// Starts the lock and waits until it reports that it holds the screen.
// False, with the reason in *why, when it could not (no program, another
// client's grab, no usable password); nothing of it is left then.
bool startLock(LockProgram* lock, std::string* why);

// Whether the lock still holds the screen; a lock that has ended (killed,
// or unlocked at its prompt) is reaped and forgotten.
bool lockHeld(LockProgram* lock);

enum class UnlockAnswer { kUnlocked, kRefused, kGone };

// Asks the lock to unlock with `password` (`length` bytes, no newline) and
// waits for its answer, which comes late after wrong passwords. On
// kUnlocked and kGone the lock is over and forgotten.
UnlockAnswer askToUnlock(LockProgram* lock, const char* password, std::size_t length);
