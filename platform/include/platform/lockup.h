// The desktop lockup.
//
// The lockup is held by praxolin-lock, a small program of its own (Xlib
// only): it grabs the keyboard and the pointer, covers the whole X screen
// with a window that stays on top, shows the unlock prompt, and outlives
// the program that asked for the lockup, so that a crash or kill of that
// program, or of whatever draws on the lock screen, never unlocks.
// WinLockupSystem starts it and calls the lockup hooks with the lockup
// frame, a window of the layer that stands for the lockup (the size of the
// desktop, never shown); WinUnlockSystem asks it to unlock.
//
// The lockup password is a setting of the user, never built in: a salted,
// slow hash of it lies in the desktop profile (desktop_profile.h), where
// praxolin-desktop-password puts it. The hash is read once, when the lockup
// begins: what happens to the profile afterwards changes nothing until the
// next lockup. Without a password, or with the empty one, the desktop does
// not lock up at all. A wrong password is answered after a delay that
// doubles with each failure since the lockup began (1 s ... 60 s), at the
// prompt and through WinUnlockSystem alike.
#pragma once

#include "platform/handles.h"

// Locks the desktop up. Must be called on the thread that runs the windows
// (the thread that first called WinInitialize). When the desktop is already
// locked, the same lock and frame stay and the lockup hooks are called
// again; a lock that ended meanwhile (unlocked at its prompt, or killed) is
// taken anew. Returns FALSE when called on another thread or before
// WinInitialize, on a platform without X11 (the offscreen one, Wayland
// without X), when another program holds the keyboard or pointer for more
// than a second, and when no usable password is set (none, the empty one,
// a hash of another cost than praxolin-desktop-password makes, or a profile
// that is not the user's own private file in a private folder of the
// user's own); nothing is left locked then.
BOOL WinLockupSystem(HAB hab);

// Unlocks the desktop when it is locked and `password` is the lockup
// password in force when the lockup began; the empty password never
// unlocks. A wrong one returns FALSE only after the lock's delay. Returns
// TRUE when it unlocked.
BOOL WinUnlockSystem(HAB hab, const char* password);

// The X window that a screen saver draws in while the desktop is locked
// up: the lock program's window over the whole screen, beneath its prompt.
// `frame` is the lockup frame that the lockup hooks were given. Returns 0
// when the desktop is not locked up or `frame` is not its frame. The window
// goes away when the desktop is unlocked.
ULONG WinQueryLockupSaverWindow(HWND frame);
