/*
 * Looks at the desktop over a display connection that the caller owns: the window tree, the pixels
 * of the screen and trial grabs. Each look is taken once, without waiting for a change; becomes
 * repeats a condition until it holds or its time is up.
 */
#include "tests/support/x_probe.h"

#include <X11/Xutil.h>

#include <string>
#include <thread>

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

namespace {

std::string nameOf(Display* display, Window window) {
  char* name = nullptr;
  std::string text;
  if (XFetchName(display, window, &name) && name) {
    text = name;
    XFree(name);
  }
  return text;
}

}  // namespace

Window lockWindow(Display* display) {
  Window rootReturn = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &children, &count)) {
    // The children come in stacking order from the bottom, so of several windows with this name
    // the topmost is kept.
    for (unsigned i = 0; i < count; ++i)
      if (nameOf(display, children[i]) == "praxolin-lock") found = children[i];
    XFree(children);
  }
  return found;
}

bool lockOnTop(Display* display) {
  Window lock = lockWindow(display);
  if (lock == 0) return false;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, lock, &attributes) || attributes.map_state != IsViewable) return false;
  Window rootReturn = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &children, &count)) return false;
  // The last child is the topmost: with 5 children that is children[4].
  bool top = count > 0 && children[count - 1] == lock;
  XFree(children);
  return top;
}

bool redOnScreen(Display* display) {
  XWindowAttributes root{};
  XGetWindowAttributes(display, DefaultRootWindow(display), &root);
  XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(root.width),
                            static_cast<unsigned>(root.height), AllPlanes, ZPixmap);
  // A capture that fails counts as red, so a test that wants no red cannot pass without having
  // seen the screen.
  if (image == nullptr) return true;
  bool red = false;
  // Samples every fourth pixel both ways, 200 by 150 points at 800x600; a red block of 4 by 4
  // pixels covers at least one. The mask keeps the low 24 bits, so anything above the colour is
  // ignored.
  for (int y = 0; y < root.height && !red; y += 4)
    for (int x = 0; x < root.width && !red; x += 4) red = (XGetPixel(image, x, y) & 0xFFFFFF) == 0xFF0000;
  XDestroyImage(image);
  return red;
}

bool becomes(const std::function<bool()>& condition, milliseconds within) {
  const auto until = Clock::now() + within;
  for (;;) {
    if (condition()) return true;
    // Checked after the condition, which is therefore tried at least once even when `within` is
    // zero.
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
}

bool keyboardGrabbable(Display* display) {
  const int result = XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync,
                                   CurrentTime);
  if (result == GrabSuccess) XUngrabKeyboard(display, CurrentTime);
  // Waits until the server has handled the ungrab, so that the keyboard is free for other clients
  // on return.
  XSync(display, False);
  return result == GrabSuccess;
}

bool pointerGrabbable(Display* display) {
  const int result = XGrabPointer(display, DefaultRootWindow(display), False, ButtonPressMask, GrabModeAsync,
                                  GrabModeAsync, None, None, CurrentTime);
  if (result == GrabSuccess) XUngrabPointer(display, CurrentTime);
  XSync(display, False);
  return result == GrabSuccess;
}

