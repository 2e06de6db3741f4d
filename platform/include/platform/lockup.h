// The desktop lockup.
//
// WinLockupSystem covers the desktop with the lockup frame, a full-screen
// top-level window, and calls the lockup hooks with it. WinUnlockSystem
// takes the frame away again, but only when it is given the desktop's
// lockup password.
//
// The lockup password is a setting of the user, never built in. It lives in
// the desktop profile, a file that must belong to the user and be readable
// by nobody else (otherwise no password is set and nothing unlocks):
//
//   $PRAXOLIN_DESKTOP_PROFILE, or else
//   $XDG_CONFIG_HOME/praxolin/desktop.ini, or else
//   $HOME/.config/praxolin/desktop.ini
//
// as the line "Password=<text>" in the group "[Lockup]", the text taken as
// it stands up to the end of the line (at most 255 bytes). The file is read
// at every unlock, so a changed password applies at once. The password is
// compared in constant time, never kept after the comparison, and never
// written anywhere.
#pragma once

#include "platform/handles.h"

// Locks the desktop up. Must be called on the thread that runs the windows
// (the thread that first called WinInitialize). When the desktop is already
// locked, the same frame stays and the lockup hooks are called again.
// Returns FALSE when called on another thread or before WinInitialize.
BOOL WinLockupSystem(HAB hab);

// Unlocks the desktop when it is locked and `password` equals the lockup
// password. Returns TRUE when it unlocked.
BOOL WinUnlockSystem(HAB hab, const char* password);
