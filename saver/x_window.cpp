#include "saver/x_window.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <thread>
#include <utility>

#include "platform/gpi.h"
#include "saver/flight.h"
#include "saver/segment_space.h"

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

// What draws in the window: its graphics context, and the window's pixel
// values for the colours used so far.
struct Pen {
  Display* display;
  Window window;
  GC gc;
  Colormap colormap;
  std::map<LONG, unsigned long> pixels;
};

// The pixel value of a colour index in the window's colour map; black when
// the map has no room left for it.
unsigned long pixelOf(Pen* pen, LONG color) {
  if (auto found = pen->pixels.find(color); found != pen->pixels.end()) return found->second;
  std::uint32_t rgb = 0;
  rgbOfColorIndex(color, &rgb);
  XColor wanted{};
  wanted.red = static_cast<unsigned short>((rgb >> 16 & 0xFF) * 0x101);
  wanted.green = static_cast<unsigned short>((rgb >> 8 & 0xFF) * 0x101);
  wanted.blue = static_cast<unsigned short>((rgb & 0xFF) * 0x101);
  wanted.flags = DoRed | DoGreen | DoBlue;
  const unsigned long pixel = XAllocColor(pen->display, pen->colormap, &wanted) ? wanted.pixel
                                                                                 : BlackPixel(pen->display, 0);
  return pen->pixels[color] = pixel;
}

static_assert(sizeof(Segment) == sizeof(XSegment) && offsetof(Segment, y2) == offsetof(XSegment, y2),
              "segments go to Xlib as they are");

// The runs' segments, each run in its colour, or all in `only` when given.
void drawRuns(Pen* pen, const std::vector<SegmentRun>& runs, std::optional<LONG> only = std::nullopt) {
  for (const SegmentRun& run : runs) {
    XSetForeground(pen->display, pen->gc, pixelOf(pen, only.value_or(run.color)));
    // Xlib splits a long request itself.
    XDrawSegments(pen->display, pen->window, pen->gc,
                  reinterpret_cast<XSegment*>(const_cast<Segment*>(run.segments.data())),
                  static_cast<int>(run.segments.size()));
  }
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
  // Another client's window: this connection only asks to hear when parts
  // of it must be drawn again (uncovered by a host's dialog, or mapped).
  XSelectInput(display, target, ExposureMask);
  Pen pen{display, target, XCreateGC(display, target, 0, nullptr), attributes.colormap, {}};
  const std::chrono::microseconds delay(delayMicroseconds);
  const float step = static_cast<float>(delayMicroseconds) / 1e6f;
  Flight flight;
  SegmentSpace shown(0, 0), next(0, 0);
  auto due = std::chrono::steady_clock::now();
  while (windowAttributes(display, target, &attributes)) {
    bool whole = false;
    // A new size (the host's window resized, a preview grown to the whole
    // screen) starts the flight again on it.
    if (attributes.width != flight.width || attributes.height != flight.height) {
      endFlight(&flight);
      flight = startFlight(objects, attributes.width, attributes.height);
      shown = SegmentSpace(flight.width, flight.height);
      next = SegmentSpace(flight.width, flight.height);
      whole = true;
    } else {
      advanceFlight(&flight, step);
    }
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == Expose) whole = true;
    }
    next.clear();
    drawFlight(&flight, &next);
    // Only what changed: the last frame's lines go in black, this one's
    // come in their colours. After an exposure or a new size nothing of the
    // last frame can be trusted, and the window is cleared instead.
    if (whole) {
      XSetForeground(display, pen.gc, pixelOf(&pen, CLR_BLACK));
      XFillRectangle(display, target, pen.gc, 0, 0, static_cast<unsigned>(flight.width),
                     static_cast<unsigned>(flight.height));
    } else {
      drawRuns(&pen, shown.runs(), CLR_BLACK);
    }
    drawRuns(&pen, next.runs());
    std::swap(shown, next);
    XFlush(display);
    // Evenly paced; after a stall (a suspended machine) the pace starts
    // again rather than catching up.
    due += delay;
    const auto now = std::chrono::steady_clock::now();
    if (due < now) due = now;
    std::this_thread::sleep_until(due);
  }
  endFlight(&flight);
  XFreeGC(display, pen.gc);
  XCloseDisplay(display);
  return 0;
}
