// The lock itself: the grabs, the window over everything, the prompt, and
// the answers on the starter's channel. Xlib only.
#pragma once

#include "tools/lock/password_check.h"

// praxolin-lock's exit statuses.
enum LockExit {
  kExitUnlocked = 0,      // the right password was given; the lock is gone
  kExitUsage = 1,         // called with arguments it does not take
  kExitNoDisplay = 2,     // no X display to lock
  kExitNoGrab = 3,        // another client held the keyboard or pointer
  kExitNoPassword = 4,    // no usable lockup password is set
};

// Takes the lock on the display named by DISPLAY and holds it until the
// password in `hash` is typed at the prompt or sent on `channel` (a stream
// socket, or -1 when a person started the lock). Returns the exit status;
// on every failure nothing of the lock is left on the display, and the
// reason has been written to standard error and sent on the channel.
int holdLock(const LockupHash& hash, int channel);

// Reports "cannot <why>" on `channel` (when there is one) and on standard
// error.
void reportFailure(int channel, const char* why);
