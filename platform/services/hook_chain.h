// The lockup chain, called by the desktop lockup.
#pragma once

#ifndef PLATFORM_INTERNALS
#error "internal to the desktop layer: include its public calls from platform/include/platform"
#endif

#include "platform/handles.h"

// Calls every lockup hook of this process, newest first, with the locking
// thread's anchor block and the lockup frame.
void callLockupHooks(HAB hab, HWND frame);
