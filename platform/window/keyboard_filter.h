// Keystrokes pass the input hooks, then the frame's accelerators, before any
// control sees them. Internal to the window layer.
#pragma once

#ifndef PLATFORM_INTERNALS
#error "internal to the desktop layer: include its public calls from platform/include/platform"
#endif

#include <QKeyEvent>

#include "platform/handles.h"

namespace pmwin {

// The WM_CHAR that a key event stands for, addressed to `focus`.
QMSG charMessage(HWND focus, const QKeyEvent& key);

// Installs, once, the application-wide filter that hands every key press
// and release to the input hooks as a WM_CHAR addressed to the focused
// window, and eats the key when a hook swallows it or an accelerator of the
// focused window's frame turns it into a command. A swallowed key reaches no
// shortcut or mnemonic either. Pointer buttons and the wheel pass the hooks
// as a WM_CHAR of no key (no flags, no character) addressed to the window
// under the pointer, and are eaten when that is swallowed: while the hooks
// block every keystroke, clicks do nothing either.
void installKeyboardFilter();

}  // namespace pmwin
