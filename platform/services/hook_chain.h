// The lockup chain, called by the desktop lockup.
#pragma once

#include "platform/handles.h"

// Calls every lockup hook of this process, newest first, with the locking
// thread's anchor block and the lockup frame.
void callLockupHooks(HAB hab, HWND frame);
