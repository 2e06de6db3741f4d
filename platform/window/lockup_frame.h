// The lockup frame: the window that stands for the desktop lockup in the
// layer, the one the lockup hooks are given. It is the size of the whole
// desktop and is never shown: what covers the screen is praxolin-lock's own
// window. Internal to the layer.
#pragma once

#ifndef PLATFORM_INTERNALS
#error "internal to the desktop layer: include its public calls from platform/include/platform"
#endif

#include "platform/handles.h"

namespace pmwin {

// A new lockup frame, owned by the GUI thread; WinDestroyWindow ends it.
// Must be called on the GUI thread.
HWND createLockupFrame();

}  // namespace pmwin
