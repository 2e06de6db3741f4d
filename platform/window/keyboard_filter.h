// Keystrokes pass the input hooks before any control sees them. Internal to
// the window layer.
#pragma once

#ifndef PLATFORM_INTERNALS
#error "internal to the desktop layer: include its public calls from platform/include/platform"
#endif

namespace pmwin {

// Installs, once, the application-wide filter that hands every key press
// and release to the input hooks as a WM_CHAR addressed to the focused
// window, and eats the key when a hook swallows it.
void installKeyboardFilter();

}  // namespace pmwin
