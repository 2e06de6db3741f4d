#include "saver/x_window.h"

// Qt before Xlib, whose macros (Status, CursorShape...) break Qt's headers.
#include <QImage>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/image_ps.h"
#include "saver/flight.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The last X error, kept instead of Xlib's default of ending the program:
// a host that destroys its window is how a saver usually learns to stop.
int lastXError = Success;

int keepXError(Display*, XErrorEvent* event) {
  lastXError = event->error_code;
  return 0;
}

// The window's attributes; false when it is gone (or never was).
bool windowAttributes(Display* display, Window window, XWindowAttributes* attributes) {
  lastXError = Success;
  const Status status = XGetWindowAttributes(display, window, attributes);
  XSync(display, False);
  return status != 0 && lastXError == Success;
}

}  // namespace

bool readWindowId(const std::string& text, unsigned long* window) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
    return false;
  if (digits.size() > 8) return false;  // X resource IDs have 29 bits
  *window = std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10);
  return *window != 0;
}

int flyInXWindow(const std::vector<const WireObject*>& objects, unsigned long window, long delayMicroseconds) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "praxolin-saver: cannot open the display '%s'\n", XDisplayName(nullptr));
    return 1;
  }
  XSetErrorHandler(keepXError);
  const Window target = window ? window : DefaultRootWindow(display);
  XWindowAttributes attributes;
  if (!windowAttributes(display, target, &attributes)) {
    std::fprintf(stderr, "praxolin-saver: there is no window 0x%lx\n", window);
    XCloseDisplay(display);
    return 1;
  }
  // The image's pixels go to the window as they are: 0xRRGGBB in 32 bits.
  const Visual* visual = attributes.visual;
  if (attributes.depth < 24 || visual->red_mask != 0xFF0000 || visual->green_mask != 0x00FF00 ||
      visual->blue_mask != 0x0000FF) {
    std::fprintf(stderr, "praxolin-saver: window 0x%lx is not a 24-bit true-colour window\n", target);
    XCloseDisplay(display);
    return 1;
  }
  const GC gc = XCreateGC(display, target, 0, nullptr);
  const std::chrono::microseconds delay(delayMicroseconds);
  const float step = static_cast<float>(delayMicroseconds) / 1e6f;
  Flight flight;
  QImage image;
  auto next = std::chrono::steady_clock::now();
  int status = 0;
  while (windowAttributes(display, target, &attributes)) {
    // A new size (the host's window resized, a preview grown to the whole
    // screen) starts the flight again on it.
    if (attributes.width != flight.width || attributes.height != flight.height) {
      endFlight(&flight);
      flight = startFlight(objects, attributes.width, attributes.height);
      image = QImage(attributes.width, attributes.height, QImage::Format_RGB32);
    } else {
      advanceFlight(&flight, step);
    }
    {
      ImagePresentationSpace space(&image);
      space.fillRect(RECTL{0, 0, flight.width, flight.height}, CLR_BLACK);
      drawFlight(&flight, &space);
    }
    XImage* frame = XCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(image.bits()), static_cast<unsigned>(image.width()),
                                 static_cast<unsigned>(image.height()), 32, static_cast<int>(image.bytesPerLine()));
    if (!frame) {
      std::fprintf(stderr, "praxolin-saver: cannot make an X image of %dx%d\n", image.width(), image.height());
      status = 1;
      break;
    }
    frame->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    XPutImage(display, target, gc, frame, 0, 0, 0, 0, static_cast<unsigned>(image.width()),
              static_cast<unsigned>(image.height()));
    frame->data = nullptr;  // the image's own
    XDestroyImage(frame);
    XFlush(display);
    // Evenly paced; after a stall (a suspended machine) the pace starts
    // again rather than catching up.
    next += delay;
    const auto now = std::chrono::steady_clock::now();
    if (next < now) next = now;
    std::this_thread::sleep_until(next);
  }
  endFlight(&flight);
  XFreeGC(display, gc);
  XCloseDisplay(display);
  return status;
}
