#include "tools/lock/screen_lock.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <sodium.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "tools/lock/attempts.h"
#include "tools/lock/channel.h"
#include "tools/lock/prompt.h"

namespace {

constexpr const char kPromptText[] = "Desktop locked - type the password and press Enter";

// How long a grab held by another client is waited out at start, and how
// often it is tried meanwhile.
constexpr std::uint64_t kGrabPatienceMs = 1'000;
constexpr useconds_t kGrabRetryUs = 50'000;
// How often the grabs are taken again and the window raised, whatever the
// events said: a window manager or a client may have restacked without an
// event reaching the lock.
constexpr std::uint64_t kRegrabMs = 1'000;
constexpr std::uint64_t kRaiseMs = 200;

// Everything that ever holds typed or sent password bytes, in one record
// that is locked in memory and wiped as soon as an attempt is made.
struct Secrets {
  Prompt prompt;
  LineReader request;
  char chunk[64];           // bytes read from the channel, not yet taken
  std::size_t chunkStart;
  std::size_t chunkEnd;
  char keyText[8];          // what one key types
};
Secrets secrets;

struct LockScreen {
  Display* display = nullptr;
  Window root = 0;
  Window lock = 0;   // override-redirect, over everything, holds the prompt
  Window saver = 0;  // its child, handed to whatever draws on the lock screen
  GC gc = nullptr;
  XFontStruct* font = nullptr;
  unsigned width = 0;
  unsigned height = 0;
  const char* status = "";  // the line under the prompt
};

std::uint64_t nowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000;
}

void say(int channel, const char* line) {
  if (channel < 0) return;
  const std::size_t length = std::strlen(line);
  // A starter that went away is no reason to stop holding the lock.
  if (write(channel, line, length) != static_cast<ssize_t>(length) && errno != EPIPE)
    std::fprintf(stderr, "praxolin-lock: cannot answer on the channel: %s\n", std::strerror(errno));
}

int reportXError(Display* display, XErrorEvent* error) {
  char text[128];
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "praxolin-lock: X error on request %d: %s\n", error->request_code, text);
  return 0;
}

// Both grabs, or neither.
bool grabInput(const LockScreen& s) {
  const int keyboard = XGrabKeyboard(s.display, s.root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  const int pointer = XGrabPointer(s.display, s.root, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                   GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  if (keyboard == GrabSuccess && pointer == GrabSuccess) return true;
  if (keyboard == GrabSuccess) XUngrabKeyboard(s.display, CurrentTime);
  if (pointer == GrabSuccess) XUngrabPointer(s.display, CurrentTime);
  XSync(s.display, False);
  return false;
}

bool grabWithPatience(const LockScreen& s) {
  const std::uint64_t giveUp = nowMs() + kGrabPatienceMs;
  while (!grabInput(s)) {
    if (nowMs() >= giveUp) return false;
    usleep(kGrabRetryUs);
  }
  return true;
}

void createWindows(LockScreen* s) {
  XWindowAttributes rootAttributes{};
  XGetWindowAttributes(s->display, s->root, &rootAttributes);
  s->width = static_cast<unsigned>(rootAttributes.width);
  s->height = static_cast<unsigned>(rootAttributes.height);
  const int screen = DefaultScreen(s->display);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = BlackPixel(s->display, screen);
  attributes.event_mask = ExposureMask | VisibilityChangeMask | StructureNotifyMask;
  s->lock = XCreateWindow(s->display, s->root, 0, 0, s->width, s->height, 0, CopyFromParent, InputOutput,
                          CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
  XStoreName(s->display, s->lock, "praxolin-lock");
  s->saver = XCreateSimpleWindow(s->display, s->lock, 0, 0, s->width, s->height, 0, BlackPixel(s->display, screen),
                                 BlackPixel(s->display, screen));
  XMapWindow(s->display, s->saver);
  XMapRaised(s->display, s->lock);
}

void drawCentred(const LockScreen& s, int y, const char* text) {
  const int length = static_cast<int>(std::strlen(text));
  const int width = s.font ? XTextWidth(s.font, text, length) : 6 * length;
  XDrawString(s.display, s.lock, s.gc, (static_cast<int>(s.width) - width) / 2, y, text, length);
}

// Hidden: the saver's window over the whole screen. Shown: the prompt, a
// bullet for each byte typed (never the characters), and the status line.
void draw(LockScreen* s) {
  const Prompt& prompt = secrets.prompt;
  if (!prompt.shown) {
    XMapWindow(s->display, s->saver);
    XClearWindow(s->display, s->lock);
    return;
  }
  XUnmapWindow(s->display, s->saver);
  XClearWindow(s->display, s->lock);
  const int lineHeight = s->font ? s->font->ascent + s->font->descent + 8 : 20;
  const int top = static_cast<int>(s->height) / 2 - lineHeight;
  drawCentred(*s, top, kPromptText);
  constexpr int kBullet = 8, kMaxBullets = 32;
  const int bullets = prompt.length < kMaxBullets ? static_cast<int>(prompt.length) : kMaxBullets;
  const int left = (static_cast<int>(s->width) - bullets * 2 * kBullet) / 2;
  for (int i = 0; i < bullets; ++i)
    XFillRectangle(s->display, s->lock, s->gc, left + i * 2 * kBullet, top + lineHeight - kBullet, kBullet, kBullet);
  drawCentred(*s, top + 2 * lineHeight, s->status);
}

void followRootSize(LockScreen* s, unsigned width, unsigned height) {
  if (width == s->width && height == s->height) return;
  s->width = width;
  s->height = height;
  XMoveResizeWindow(s->display, s->lock, 0, 0, width, height);
  XResizeWindow(s->display, s->saver, width, height);
  draw(s);
}

// Keeps the lock window mapped, on top and covering the root, whatever
// another client did to it.
void handleStructure(LockScreen* s, const XEvent& event) {
  switch (event.type) {
    case ConfigureNotify:
      if (event.xconfigure.window == s->root) {
        // Any client can send a made-up ConfigureNotify; the size is asked
        // of the server, never taken from the event.
        XWindowAttributes root{};
        if (XGetWindowAttributes(s->display, s->root, &root))
          followRootSize(s, static_cast<unsigned>(root.width), static_cast<unsigned>(root.height));
      } else if (event.xconfigure.window == s->lock) {
        if (event.xconfigure.x != 0 || event.xconfigure.y != 0 ||
            static_cast<unsigned>(event.xconfigure.width) != s->width ||
            static_cast<unsigned>(event.xconfigure.height) != s->height)
          XMoveResizeWindow(s->display, s->lock, 0, 0, s->width, s->height);
      } else {
        XRaiseWindow(s->display, s->lock);  // something was restacked or resized
      }
      break;
    case MapNotify:
      if (event.xmap.window != s->lock) XRaiseWindow(s->display, s->lock);
      break;
    case UnmapNotify:
      if (event.xunmap.window == s->lock) XMapRaised(s->display, s->lock);
      break;
    case ReparentNotify:
      if (event.xreparent.window == s->lock && event.xreparent.parent != s->root)
        XReparentWindow(s->display, s->lock, s->root, 0, 0);
      break;
    case DestroyNotify:
      // A made-up one would have the lock make a second window.
      if (event.xdestroywindow.window == s->lock && !event.xany.send_event) {
        createWindows(s);
        draw(s);
      }
      break;
    case VisibilityNotify:
      if (event.xvisibility.window == s->lock && event.xvisibility.state != VisibilityUnobscured)
        XRaiseWindow(s->display, s->lock);
      break;
    case Expose:
      if (event.xexpose.window == s->lock && event.xexpose.count == 0) draw(s);
      break;
    default: break;
  }
}

// Checks the password in `password` and records the attempt; the caller
// wipes the bytes.
void attempt(LockScreen* s, Attempts* attempts, const LockupHash& hash, Asker asker, const char* password,
             std::size_t length, bool overflowed) {
  s->status = "Checking...";
  draw(s);
  XFlush(s->display);
  const bool right = !overflowed && isLockupPassword(hash, password, length);
  recordAttempt(attempts, asker, right, nowMs());
}

void handleKey(LockScreen* s, Attempts* attempts, const LockupHash& hash, XKeyEvent* key) {
  KeySym keysym = NoSymbol;
  const int length = XLookupString(key, secrets.keyText, sizeof secrets.keyText, &keysym, nullptr);
  Prompt& prompt = secrets.prompt;
  const std::uint64_t now = nowMs();
  // While an answer is pending, keys only keep the prompt up.
  const KeyKind kind = canAttempt(*attempts) ? classifyKey(keysym, secrets.keyText, length) : KeyKind::kOther;
  const PromptAction action = promptKey(&prompt, kind, secrets.keyText, length, now);
  sodium_memzero(secrets.keyText, sizeof secrets.keyText);
  if (action == PromptAction::kSubmit) {
    attempt(s, attempts, hash, Asker::kPrompt, prompt.typed, prompt.length, prompt.overflowed);
    clearTyped(&prompt);
  } else if (action == PromptAction::kRedraw) {
    if (kind != KeyKind::kOther && kind != KeyKind::kModifier) s->status = "";
    draw(s);
  }
}

// Takes what the channel sent while no answer is pending. Returns false
// once the starter has closed its end.
bool readChannel(LockScreen* s, Attempts* attempts, const LockupHash& hash, int channel) {
  if (secrets.chunkStart == secrets.chunkEnd) {
    const ssize_t got = read(channel, secrets.chunk, sizeof secrets.chunk);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (got <= 0) return false;
    secrets.chunkStart = 0;
    secrets.chunkEnd = static_cast<std::size_t>(got);
  }
  while (secrets.chunkStart < secrets.chunkEnd && canAttempt(*attempts)) {
    bool complete = false;
    secrets.chunkStart += feedLine(&secrets.request, secrets.chunk + secrets.chunkStart,
                                   secrets.chunkEnd - secrets.chunkStart, &complete);
    if (!complete) break;
    const char* password = nullptr;
    std::size_t length = 0;
    if (unlockPassword(secrets.request, &password, &length)) {
      attempt(s, attempts, hash, Asker::kChannel, password, length, false);
    } else {
      say(channel, "refused\n");
    }
    clearLine(&secrets.request);
  }
  if (secrets.chunkStart == secrets.chunkEnd) sodium_memzero(secrets.chunk, sizeof secrets.chunk);
  return true;
}

void unlock(LockScreen* s) {
  XUngrabKeyboard(s->display, CurrentTime);
  XUngrabPointer(s->display, CurrentTime);
  XDestroyWindow(s->display, s->lock);
  if (s->font != nullptr) XFreeFontInfo(nullptr, s->font, 1);
  XFreeGC(s->display, s->gc);
  XCloseDisplay(s->display);
  s->display = nullptr;
}

}  // namespace

void reportFailure(int channel, const char* why) {
  std::fprintf(stderr, "praxolin-lock: %s\n", why);
  if (channel < 0) return;
  char line[512];
  std::snprintf(line, sizeof line, "cannot %s\n", why);
  say(channel, line);
}

int holdLock(const LockupHash& hash, int channel) {
  if (sodium_mlock(&secrets, sizeof secrets) != 0)
    std::fprintf(stderr, "praxolin-lock: cannot lock the typed password in memory: %s\n", std::strerror(errno));
  resetPrompt(&secrets.prompt);
  clearLine(&secrets.request);

  LockScreen s;
  s.display = XOpenDisplay(nullptr);
  if (s.display == nullptr) {
    reportFailure(channel, "open the X display (is DISPLAY set?)");
    return kExitNoDisplay;
  }
  XSetErrorHandler(reportXError);
  s.root = DefaultRootWindow(s.display);
  if (!grabWithPatience(s)) {
    reportFailure(channel, "grab the keyboard and the pointer: another program holds them");
    XCloseDisplay(s.display);
    return kExitNoGrab;
  }
  XSelectInput(s.display, s.root, StructureNotifyMask | SubstructureNotifyMask);
  createWindows(&s);
  const int screen = DefaultScreen(s.display);
  s.gc = XCreateGC(s.display, s.root, 0, nullptr);
  XSetForeground(s.display, s.gc, WhitePixel(s.display, screen));
  s.font = XQueryFont(s.display, XGContextFromGC(s.gc));
  XSync(s.display, False);
  char locked[64];
  std::snprintf(locked, sizeof locked, "locked 0x%lx\n", s.saver);
  say(channel, locked);

  Attempts attempts{};
  std::uint64_t nextRegrab = nowMs() + kRegrabMs, nextRaise = nowMs() + kRaiseMs;
  for (;;) {
    while (XPending(s.display) > 0) {
      XEvent event;
      XNextEvent(s.display, &event);
      switch (event.type) {
        case KeyPress: handleKey(&s, &attempts, hash, &event.xkey); break;
        case ButtonPress:
        case MotionNotify:
          if (promptPointer(&secrets.prompt, nowMs()) == PromptAction::kRedraw) draw(&s);
          break;
        default: handleStructure(&s, event); break;
      }
    }
    const std::uint64_t now = nowMs();
    if (now >= nextRaise) {
      XRaiseWindow(s.display, s.lock);
      nextRaise = now + kRaiseMs;
    }
    if (now >= nextRegrab) {
      if (!grabInput(s)) std::fprintf(stderr, "praxolin-lock: could not take the grabs again; still trying\n");
      nextRegrab = now + kRegrabMs;
    }
    if (promptTick(&secrets.prompt, now) == PromptAction::kRedraw) {
      s.status = "";
      draw(&s);
    }
    Asker asker = Asker::kNobody;
    bool right = false;
    if (answerDue(&attempts, now, &asker, &right)) {
      if (right) {
        unlock(&s);
        // Unlocked at the prompt, the channel just ends: an answer there
        // would be taken for the answer to the starter's next request.
        if (asker == Asker::kChannel) say(channel, "unlocked\n");
        return kExitUnlocked;
      }
      if (asker == Asker::kChannel) say(channel, "refused\n");
      if (asker == Asker::kPrompt) {
        s.status = "Wrong password";
        draw(&s);
      }
    }
    if (channel >= 0 && canAttempt(attempts) && secrets.chunkStart < secrets.chunkEnd)
      readChannel(&s, &attempts, hash, channel);
    XFlush(s.display);

    std::uint64_t wakeAt = nextRaise < nextRegrab ? nextRaise : nextRegrab;
    if (!canAttempt(attempts) && attempts.answerAtMs < wakeAt) wakeAt = attempts.answerAtMs;
    pollfd fds[2] = {{ConnectionNumber(s.display), POLLIN, 0}, {channel, POLLIN, 0}};
    const bool listen = channel >= 0 && canAttempt(attempts);
    const int timeout = wakeAt > now ? static_cast<int>(wakeAt - now) : 0;
    if (poll(fds, listen ? 2 : 1, timeout) < 0 && errno != EINTR) {
      std::fprintf(stderr, "praxolin-lock: poll: %s\n", std::strerror(errno));
      usleep(kGrabRetryUs);
    }
    if (listen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !readChannel(&s, &attempts, hash, channel)) {
      // The starter is gone (ended or killed): the lock stays, for the
      // person at the keyboard to undo.
      close(channel);
      channel = -1;
    }
  }
}
