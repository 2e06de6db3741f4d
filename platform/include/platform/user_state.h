// Files of per-user state that several processes map at once.
//
// Both the cross-process hook registry of the layer and the hook library's
// data area are files that every process of the user maps. They live in a
// folder where only the user can create names, so nobody else can create
// them first, plant a look-alike or point a symbolic link at them:
//
//   $XDG_RUNTIME_DIR, when it is set, belongs to the user and nobody else may
//   enter it (the session's private tmpfs that systemd provides), or else
//   /dev/shm/praxolin-<uid>, created here with mode 0700; a folder of that
//   name that belongs to someone else, is a link, or that others may enter is
//   refused, and with it all state.
//
// Inside it a file is used only when this process created it (O_EXCL, mode
// 0600) or when it already belongs to this user, is a plain file and nobody
// else can read or write it. Anything else is refused without mapping a byte
// of it.
//
// Its pages are reserved when it is opened: a file that is merely sized (a
// hole) gets its pages at the first touch, and on a full tmpfs that touch
// kills the process with SIGBUS. A file that cannot be reserved is a failure
// to open, which the caller reports.
//
// Header-only so that the hook library, which must not carry its own copy of
// the layer, can share the rules.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/unique_fd.h"

namespace userstate {

enum class OpenResult { Created, Opened, Foreign, TooOpen, Failed };

inline bool isPrivateFolder(const struct stat& info) {
  return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

// The run-time folder the session offers, when it is one only this user can
// enter; "" otherwise.
inline std::string sessionFolder() {
  const char* chosen = getenv("XDG_RUNTIME_DIR");
  if (chosen == nullptr || chosen[0] != '/') return {};
  struct stat info {};
  if (stat(chosen, &info) != 0 || !isPrivateFolder(info)) return {};
  return chosen;
}

inline std::string fallbackFolder() { return "/dev/shm/praxolin-" + std::to_string(geteuid()); }

// The folder that holds the state files, whether or not it exists yet.
inline std::string folderPath() {
  std::string session = sessionFolder();
  return session.empty() ? fallbackFolder() : session;
}

// Why the state folder cannot be used, for a person to read, with the
// remedy; "" when nothing is wrong with it (it may still be missing).
inline std::string folderProblem() {
  if (!sessionFolder().empty()) return {};
  const std::string fallback = fallbackFolder();
  struct stat info {};
  if (lstat(fallback.c_str(), &info) != 0) return errno == ENOENT ? "" : fallback + ": " + std::strerror(errno);
  std::string problem;
  if (S_ISLNK(info.st_mode))
    problem = fallback + " is a link";
  else if (!S_ISDIR(info.st_mode))
    problem = fallback + " is no folder";
  else if (info.st_uid != geteuid())
    problem = fallback + " was made by someone else (user " + std::to_string(info.st_uid) + ")";
  else if ((info.st_mode & 077) != 0)
    problem = fallback + " may be entered by others";
  if (problem.empty()) return {};
  const char* session = getenv("XDG_RUNTIME_DIR");
  return problem + (session != nullptr && session[0] != '\0' ? " and XDG_RUNTIME_DIR is no private folder of yours" : "") +
         "; set XDG_RUNTIME_DIR to a folder of your own that nobody else may enter";
}

// Opens the state folder, creating the fallback folder when it is missing.
// Returns its descriptor, or -1 with the reason in *why.
inline int openFolder(OpenResult* why) {
  std::string session = sessionFolder();
  if (!session.empty()) {
    UniqueFd fd(open(session.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    // Checked again on the descriptor: the name may have changed meanwhile.
    if (fd && fstat(fd.get(), &info) == 0 && isPrivateFolder(info)) return fd.release();
  }
  std::string fallback = fallbackFolder();
  bool created = mkdir(fallback.c_str(), 0700) == 0;
  if (!created && errno != EEXIST) {
    *why = OpenResult::Failed;
    return -1;
  }
  UniqueFd fd(open(fallback.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) {
    // A link or a file in the folder's place was put there by someone.
    *why = errno == ELOOP || errno == ENOTDIR || errno == EACCES ? OpenResult::Foreign : OpenResult::Failed;
    return -1;
  }
  struct stat info {};
  // The mode of a folder we made passed through the umask; make it exactly
  // 0700. One we did not make is taken only as it is.
  if (created && fstat(fd.get(), &info) == 0 && info.st_uid == geteuid()) fchmod(fd.get(), 0700);
  if (fstat(fd.get(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
    *why = OpenResult::Foreign;
    return -1;
  }
  if ((info.st_mode & 077) != 0) {
    *why = OpenResult::TooOpen;
    return -1;
  }
  return fd.release();
}

// Reserves the first `size` bytes of the file, growing it when it is shorter.
inline bool reserve(int fd, std::size_t size) { return posix_fallocate(fd, 0, static_cast<off_t>(size)) == 0; }

// Opens (or creates) the state file `name` of `size` bytes for reading and
// writing, every byte of it backed by memory. On Created or Opened, *fd
// holds the descriptor; otherwise no descriptor is left open.
inline OpenResult openOwned(const char* name, std::size_t size, int* fd) {
  *fd = -1;
  // A name with a slash would reach outside the folder (openat takes an
  // absolute one as it stands).
  if (name == nullptr || name[0] == '\0' || std::strchr(name, '/') != nullptr) return OpenResult::Failed;
  OpenResult why = OpenResult::Failed;
  const UniqueFd folder(openFolder(&why));
  if (!folder) return why;
  // Non-blocking, so that a FIFO planted under the name cannot hold us up;
  // it is refused below as not being a plain file.
  constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
  UniqueFd handle(openat(folder.get(), name, kFlags | O_CREAT | O_EXCL, 0600));
  OpenResult result = OpenResult::Created;
  if (handle) {
    // The creation mode passed through the umask; make it exactly 0600.
    if (fchmod(handle.get(), 0600) != 0) result = OpenResult::Failed;
  } else if (errno == EEXIST) {
    handle.reset(openat(folder.get(), name, kFlags));
    if (!handle) {
      result = errno == ELOOP || errno == EACCES ? OpenResult::Foreign : OpenResult::Failed;
    } else {
      struct stat info {};
      result = OpenResult::Opened;
      if (fstat(handle.get(), &info) != 0)
        result = OpenResult::Failed;
      else if (!S_ISREG(info.st_mode) || info.st_uid != geteuid())
        result = OpenResult::Foreign;
      else if ((info.st_mode & 077) != 0)
        result = OpenResult::TooOpen;
    }
  } else {
    result = OpenResult::Failed;
  }
  // A creator that has not reserved the pages yet leaves a shorter file;
  // reserving the same pages twice is harmless for both of us.
  if ((result == OpenResult::Created || result == OpenResult::Opened) && !reserve(handle.get(), size))
    result = OpenResult::Failed;
  if (result == OpenResult::Created || result == OpenResult::Opened) *fd = handle.release();
  return result;
}

// Whether the open state file still is what was mapped: not removed or
// replaced (no name left) and not cut short (its pages gone).
inline bool stillWhole(int fd, std::size_t size) {
  struct stat info {};
  return fstat(fd, &info) == 0 && info.st_nlink > 0 && info.st_size >= static_cast<off_t>(size);
}

// Open-file-description locks on single bytes of a file: they belong to the
// open descriptor, not the thread, and vanish when the last descriptor of
// the process closes, including when it is killed.
inline bool tryLockByte(int fd, off_t byte, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  int rc;
  do {
    rc = fcntl(fd, F_OFD_SETLK, &lock);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

// How long a process waits for a lock byte that another process holds. The
// holders keep their locks for a few loads and stores only, so a lock held
// longer belongs to a process that is stuck (stopped, or hung in a debugger),
// and waiting for it would hang every program of the user.
constexpr long kLockPatienceMs = 2000;

// Takes the lock, retrying for at most `patienceMs`. A blocking wait would
// have no end, and an alarm signal to interrupt it is not a library's to
// use; a short sleep between attempts costs nothing while the lock is free.
inline bool lockByteWithin(int fd, off_t byte, short type, long patienceMs) {
  struct timespec pause {0, 1'000'000};
  for (long waited = 0;; waited += 1) {
    if (tryLockByte(fd, byte, type)) return true;
    if (errno != EAGAIN && errno != EACCES) return false;
    if (waited >= patienceMs) return false;
    nanosleep(&pause, nullptr);
  }
}

inline bool unlockByte(int fd, off_t byte) { return tryLockByte(fd, byte, F_UNLCK); }

// True when some other open description holds a lock on the byte that would
// keep us from write-locking it.
inline bool byteLockedByOthers(int fd, off_t byte) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  if (fcntl(fd, F_OFD_GETLK, &lock) != 0) return true;  // when unsure, assume alive
  return lock.l_type != F_UNLCK;
}

// The file's name, unless the environment variable `envName` names another
// (tests use that to keep their files apart). A name from the environment
// must be one plain word, so it cannot reach outside the folder.
inline std::string fileName(const char* base, const char* envName) {
  if (const char* chosen = getenv(envName)) {
    std::string name(chosen);
    if (!name.empty() && name[0] != '.' && name.find('/') == std::string::npos && name.size() < 200) return name;
  }
  return base;
}

}  // namespace userstate
