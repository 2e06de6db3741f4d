// Opening a shared-memory object that belongs to one user.
//
// Both the cross-process hook registry of the layer and the hook library's
// data area are per-user objects under /dev/shm, a folder every user can
// create names in. A name there proves nothing about who made it, so an
// object is used only when this process created it (O_EXCL, mode 0600) or
// when it already belongs to this user and nobody else can read or write it.
// Anything else is refused without mapping a byte of it, so a planted or
// stale object of someone else can neither feed nor read our state.
//
// Header-only so that the hook library, which must not carry its own copy of
// the layer, can share the rule.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <string>

namespace usershm {

enum class OpenResult { Created, Opened, Foreign, TooOpen, Failed };

// Opens (or creates) the object `name` of `size` bytes for reading and
// writing. On Created or Opened, *fd holds the descriptor; otherwise no
// descriptor is left open.
inline OpenResult openOwned(const char* name, std::size_t size, int* fd) {
  *fd = -1;
  int handle = shm_open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  OpenResult result = OpenResult::Created;
  if (handle >= 0) {
    // The creation mode passed through the umask; make it exactly 0600.
    if (fchmod(handle, 0600) != 0 || ftruncate(handle, static_cast<off_t>(size)) != 0) {
      close(handle);
      return OpenResult::Failed;
    }
  } else {
    if (errno != EEXIST) return errno == EACCES ? OpenResult::Foreign : OpenResult::Failed;
    handle = shm_open(name, O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0);
    if (handle < 0) return errno == EACCES ? OpenResult::Foreign : OpenResult::Failed;
    struct stat info {};
    if (fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
      close(handle);
      return OpenResult::Failed;
    }
    if (info.st_uid != geteuid()) {
      close(handle);
      return OpenResult::Foreign;
    }
    if ((info.st_mode & 077) != 0) {
      close(handle);
      return OpenResult::TooOpen;
    }
    // A creator that has not yet set the size leaves a shorter object;
    // growing it to the same size is harmless for both of us.
    if (info.st_size < static_cast<off_t>(size) && ftruncate(handle, static_cast<off_t>(size)) != 0) {
      close(handle);
      return OpenResult::Failed;
    }
    result = OpenResult::Opened;
  }
  *fd = handle;
  return result;
}

// Open-file-description locks on single bytes of an object: they belong to
// the open descriptor, not the thread, and vanish when the last descriptor
// of the process closes, including when it is killed.
inline bool lockByte(int fd, off_t byte, short type, bool wait) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  int rc;
  do {
    rc = fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

inline bool unlockByte(int fd, off_t byte) { return lockByte(fd, byte, F_UNLCK, false); }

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

// The object's name for this user, unless the environment variable `envName`
// names another (tests use that to keep their objects apart). A name from the
// environment must look like "/word" so it cannot reach outside /dev/shm.
inline std::string objectName(const char* base, const char* envName) {
  if (const char* chosen = getenv(envName)) {
    std::string name(chosen);
    if (name.size() > 1 && name[0] == '/' && name.find('/', 1) == std::string::npos && name.size() < 200) return name;
  }
  return std::string("/") + base + "-" + std::to_string(geteuid());
}

}  // namespace usershm
