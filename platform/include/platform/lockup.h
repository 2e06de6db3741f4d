// The desktop lockup.
//
// WinLockupSystem covers the desktop with the lockup frame, a full-screen
// top-level window, and calls the lockup hooks with it. WinUnlockSystem
// takes the frame away again, but only when it is given the desktop's
// lockup password.
//
// The lockup password is a setting of the user, never built in: a salted,
// slow hash of it lies in the desktop profile (desktop_profile.h), where
// praxolin-desktop-password puts it. The profile is read at every lockup and
// unlock, so a changed password applies at once. Without a password, or with
// the empty one, the desktop does not lock up at all.
#pragma once

#include "platform/handles.h"

// Locks the desktop up. Must be called on the thread that runs the windows
// (the thread that first called WinInitialize). When the desktop is already
// locked, the same frame stays and the lockup hooks are called again.
// Returns FALSE when called on another thread or before WinInitialize, and
// when no usable password is set (none, the empty one, or a profile that is
// not the user's own plain private file).
BOOL WinLockupSystem(HAB hab);

// Unlocks the desktop when it is locked and `password` is the lockup
// password; the empty password never unlocks. Returns TRUE when it unlocked.
BOOL WinUnlockSystem(HAB hab, const char* password);
