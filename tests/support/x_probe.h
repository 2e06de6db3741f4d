// What another X client can see of the desktop lockup: the lock's window,
// whether it is on top, what the screen shows, whether grabs are free.
// Include GoogleTest before this header: Xlib's macros (None, Bool) trip
// its headers.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <functional>

// Another X client: a connection of the test's own.
struct XClient {
  Display* display = XOpenDisplay(nullptr);
  XClient() = default;
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;
  ~XClient() {
    if (display) XCloseDisplay(display);
  }
  Window root() const { return DefaultRootWindow(display); }
};

// The lock's window (the child of the root named praxolin-lock), or 0.
Window lockWindow(Display* display);

// Whether the lock's window is mapped and the topmost of all windows.
bool lockOnTop(Display* display);

// Whether any pixel on the screen is pure red, the colour of the windows
// the tests put up against the lock.
bool redOnScreen(Display* display);

// Whether this client could take the keyboard or the pointer (then it lets
// go at once).
bool keyboardGrabbable(Display* display);
bool pointerGrabbable(Display* display);

// Waits up to `within` for `condition`.
bool becomes(const std::function<bool()>& condition, std::chrono::milliseconds within);
