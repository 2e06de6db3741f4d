#include "platform/lockup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "services/hook_chain.h"
#include "platform/pmwin.h"
#include "window/queues.h"
#include "window/window_table.h"

namespace {

constexpr std::size_t kPasswordBytes = 256;  // 255 characters and the end

struct LockupState {
  std::mutex lock;
  HWND frame = NULLHANDLE;
};

LockupState& state() {
  static LockupState instance;
  return instance;
}

std::string desktopProfilePath() {
  if (const char* chosen = getenv("PRAXOLIN_DESKTOP_PROFILE"); chosen != nullptr && chosen[0] != '\0') return chosen;
  if (const char* config = getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
    return std::string(config) + "/praxolin/desktop.ini";
  if (const char* home = getenv("HOME"); home != nullptr && home[0] == '/')
    return std::string(home) + "/.config/praxolin/desktop.ini";
  return {};
}

// A buffer that forgets its content when it goes away.
struct SecretBuffer {
  char bytes[kPasswordBytes] = {};
  std::size_t length = 0;
  ~SecretBuffer() { explicit_bzero(bytes, sizeof bytes); }
};

// Reads the lockup password from the desktop profile into `out`. The file is
// read here rather than through the profile layer, which would keep a copy
// of every value in Qt's settings cache for the rest of the process.
bool readLockupPassword(SecretBuffer& out) {
  std::string path = desktopProfilePath();
  if (path.empty()) return false;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat info {};
  constexpr off_t kMaxProfile = 64 * 1024;
  bool usable = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
                (info.st_mode & 077) == 0 && info.st_size <= kMaxProfile;
  std::string content;
  if (usable) {
    content.resize(static_cast<std::size_t>(info.st_size));
    ssize_t got = read(fd, content.data(), content.size());
    usable = got == static_cast<ssize_t>(content.size());
  }
  close(fd);

  bool found = false;
  if (usable) {
    bool inLockup = false;
    std::size_t at = 0;
    while (at < content.size() && !found) {
      std::size_t end = content.find('\n', at);
      if (end == std::string::npos) end = content.size();
      std::size_t stop = end > at && content[end - 1] == '\r' ? end - 1 : end;
      std::string_view line(content.data() + at, stop - at);
      if (!line.empty() && line.front() == '[') {
        inLockup = line == "[Lockup]";
      } else if (inLockup && line.substr(0, 9) == "Password=") {
        std::string_view value = line.substr(9);
        if (value.size() < kPasswordBytes) {
          std::memcpy(out.bytes, value.data(), value.size());
          out.length = value.size();
          found = true;
        }
      }
      at = end + 1;
    }
  }
  explicit_bzero(content.data(), content.size());
  return found;
}

// Compares the whole width of both buffers whatever their content, so the
// time taken says nothing about how much of a guess was right.
bool sameSecret(const SecretBuffer& a, const SecretBuffer& b) {
  volatile unsigned char difference = a.length == b.length ? 0 : 1;
  for (std::size_t i = 0; i < kPasswordBytes; ++i) difference = difference | (a.bytes[i] ^ b.bytes[i]);
  return difference == 0;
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
    std::lock_guard guard(s.lock);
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
  SecretBuffer given;
  std::size_t length = strnlen(password, kPasswordBytes);
  if (length == kPasswordBytes) return FALSE;
  std::memcpy(given.bytes, password, length);
  given.length = length;

  HWND frame = NULLHANDLE;
  {
    LockupState& s = state();
    std::lock_guard guard(s.lock);
    if (s.frame == NULLHANDLE) return FALSE;
    SecretBuffer expected;
    if (!readLockupPassword(expected) || !sameSecret(given, expected)) return FALSE;
    frame = s.frame;
    s.frame = NULLHANDLE;
  }
  WinDestroyWindow(frame);
  return TRUE;
}
