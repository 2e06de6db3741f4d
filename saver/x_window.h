// Drawing in a window that another program owns: the window a screen-saver
// host (xscreensaver, xsecurelock, the desktop lockup) hands its saver, or
// the root window. Xlib only: the X server draws each frame's lines, and
// only what changed is sent (the last frame's lines in black, then the new
// ones), at the window's size of the moment.
#pragma once

#include <string>
#include <vector>

#include "model/wire_object.h"

// Reads a window ID as hosts pass it: decimal, or hexadecimal after "0x".
// False for anything else, or 0.
bool readWindowId(const std::string& text, unsigned long* window);

// Shows the objects in the window (the root window when `window` is 0),
// one frame every `delayMicroseconds`, until the program is ended (SIGTERM
// ends it at once) or the window goes away, which ends it with status 0.
// Returns 1, having said why, when there is no display or the window cannot
// be drawn in.
int flyInXWindow(const std::vector<const WireObject*>& objects, unsigned long window, long delayMicroseconds);
