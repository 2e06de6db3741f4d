#include "platform/lockup.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>

#include <sodium.h>

#include <cstring>
#include <mutex>
#include <string>

#include "platform/desktop_profile.h"
#include "services/hook_chain.h"
#include "platform/pmwin.h"
#include "window/queues.h"
#include "window/window_table.h"

namespace {

// The longest password WinUnlockSystem looks at; longer ones are refused
// before any hashing.
constexpr std::size_t kGivenPasswordBytes = 256;

struct LockupState {
  std::mutex lock;
  HWND frame = NULLHANDLE;
};

LockupState& state() {
  static LockupState instance;
  return instance;
}

// A password must be set, and must not be empty, before the desktop locks:
// a lockup nobody can undo would lock its user out, and one undone by
// nothing would protect nothing.
bool usablePasswordSet() {
  std::string hash;
  return readLockupHash(&hash) && !isHashOfNothing(hash);
}

QWidget* makeLockupWidget() {
  auto* widget = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  widget->setWindowTitle(QStringLiteral("Desktop locked"));
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, Qt::black);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
  // Cover the screen before showing, so the frame's size is right the
  // moment the hooks get it and not only once the window system agrees.
  if (QScreen* screen = QGuiApplication::primaryScreen()) widget->setGeometry(screen->geometry());
  return widget;
}

}  // namespace

BOOL WinLockupSystem(HAB hab) {
  if (!pmwin::isGuiThread()) return FALSE;
  HWND frame = NULLHANDLE;
  {
    LockupState& s = state();
    std::unique_lock guard(s.lock);
    if (s.frame == NULLHANDLE || !pmwin::findWindow(s.frame)) {
      // The profile is read and hashed without the lock, so that a slow
      // file or the hashing holds up nobody else.
      guard.unlock();
      if (!usablePasswordSet()) return FALSE;
      guard.lock();
    }
    if (s.frame == NULLHANDLE || !pmwin::findWindow(s.frame)) {
      QWidget* widget = makeLockupWidget();
      s.frame = pmwin::createFrameFromWidget(widget, nullptr, NULLHANDLE, 0);
      if (s.frame == NULLHANDLE) return FALSE;
      widget->showFullScreen();
    }
    frame = s.frame;
  }
  // Hooks run without the lock: a lockup hook may well unlock at once.
  callLockupHooks(hab, frame);
  return TRUE;
}

BOOL WinUnlockSystem(HAB, const char* password) {
  if (password == nullptr) return FALSE;
  std::size_t length = strnlen(password, kGivenPasswordBytes);
  // Nothing never unlocks, whatever the profile says.
  if (length == 0 || length == kGivenPasswordBytes) return FALSE;
  {
    LockupState& s = state();
    std::lock_guard guard(s.lock);
    if (s.frame == NULLHANDLE) return FALSE;
  }
  // Read and verified without the lock: the hashing takes a good fraction
  // of a second by design.
  std::string hash;
  if (!readLockupHash(&hash) || crypto_pwhash_str_verify(hash.c_str(), password, length) != 0) return FALSE;
  HWND frame = NULLHANDLE;
  {
    LockupState& s = state();
    std::lock_guard guard(s.lock);
    frame = s.frame;
    s.frame = NULLHANDLE;
  }
  if (frame == NULLHANDLE) return FALSE;  // someone else unlocked meanwhile
  WinDestroyWindow(frame);
  return TRUE;
}
