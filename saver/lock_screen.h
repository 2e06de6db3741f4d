// The saver as the desktop's lock screen: it loads the hook library TUVIX,
// locks the desktop up, and draws the objects on the lock's screen until
// the person unlocks it at the lock's prompt.
#pragma once

#include <vector>

#include "model/wire_object.h"

// Returns 0 once the desktop is unlocked; 1, having said why, when the
// library cannot be loaded or set, or the desktop cannot be locked (no
// lockup password set, another program holding the keyboard, no X11). A
// saver that is killed leaves the desktop locked.
int flyOnLockScreen(const std::vector<const WireObject*>& objects, long delayMicroseconds);
