#include "platform/lockup.h"

#include <QGuiApplication>

#include <cstring>
#include <mutex>
#include <string>

#include "lockup/lock_program.h"
#include "platform/pmwin.h"
#include "services/debug_trace.h"
#include "services/hook_chain.h"
#include "window/lockup_frame.h"
#include "window/queues.h"

namespace {

// The longest password WinUnlockSystem passes on; longer ones are refused
// before the lock sees them.
constexpr std::size_t kGivenPasswordBytes = 256;

struct LockupState {
  std::mutex lock;  // held while talking with the lock program
  LockProgram program;
  HWND frame = NULLHANDLE;
};

LockupState& state() {
  static LockupState instance;
  return instance;
}

// The lock program grabs the keyboard and pointer of an X display; a
// platform without one (the offscreen platform, Wayland without X11) has
// nothing it could hold.
bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

}  // namespace

BOOL WinLockupSystem(HAB hab) {
  if (!pmwin::isGuiThread()) return FALSE;
  if (!onX11()) {
    PLATFORM_TRACE(kTraceHooks, "WinLockupSystem: the platform is \"%s\", not X11; nothing can hold the screen",
                   qPrintable(QGuiApplication::platformName()));
    return FALSE;
  }
  HWND frame = NULLHANDLE;
  {
    LockupState& s = state();
    std::lock_guard guard(s.lock);
    // A lock that ended without WinUnlockSystem (unlocked at its prompt,
    // or killed) is taken again.
    if (!lockHeld(&s.program)) {
      std::string why;
      if (!startLock(&s.program, &why)) {
        PLATFORM_TRACE(kTraceHooks, "WinLockupSystem: %s", why.c_str());
        return FALSE;
      }
    }
    if (s.frame == NULLHANDLE || WinIsWindow(hab, s.frame) == FALSE) s.frame = pmwin::createLockupFrame();
    frame = s.frame;
  }
  // Hooks run without the lock: a lockup hook may well unlock at once.
  callLockupHooks(hab, frame);
  return TRUE;
}

BOOL WinUnlockSystem(HAB hab, const char* password) {
  if (password == nullptr) return FALSE;
  const std::size_t length = strnlen(password, kGivenPasswordBytes);
  // Nothing never unlocks, whatever the profile says; a newline would end
  // the request early.
  if (length == 0 || length == kGivenPasswordBytes || std::memchr(password, '\n', length) != nullptr) return FALSE;
  HWND frame = NULLHANDLE;
  UnlockAnswer answer = UnlockAnswer::kGone;
  {
    LockupState& s = state();
    std::lock_guard guard(s.lock);
    answer = askToUnlock(&s.program, password, length);
    if (answer == UnlockAnswer::kRefused) return FALSE;
    // Unlocked now, or earlier at the lock's own prompt: the frame goes.
    frame = s.frame;
    s.frame = NULLHANDLE;
  }
  if (frame != NULLHANDLE && WinIsWindow(hab, frame) != FALSE) WinDestroyWindow(frame);
  return answer == UnlockAnswer::kUnlocked ? TRUE : FALSE;
}

ULONG WinQueryLockupSaverWindow(HWND frame) {
  LockupState& s = state();
  std::lock_guard guard(s.lock);
  if (frame == NULLHANDLE || frame != s.frame || !lockHeld(&s.program)) return 0;
  return static_cast<ULONG>(s.program.saverWindow);
}
