#include "model/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

#include "model/path_walk.h"
#include "platform/unique_fd.h"

namespace {

// Creates a new file beside the target. O_EXCL with a random name instead of
// mkstemp, so that the umask applies to a new file's permissions as it would
// to the file created in place.
UniqueFd createSibling(int folder, mode_t mode, std::string* name) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char candidate[32];
    std::snprintf(candidate, sizeof candidate, ".lnz-save-%016llx", static_cast<unsigned long long>(random()));
    *name = candidate;
    UniqueFd fd(::openat(folder, candidate, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (fd || errno != EEXIST) return fd;
  }
  return UniqueFd();
}

void syncFolder(int folder) {
  const int saved = errno;
  // The rename has happened and the new file is complete; a failure to
  // make the folder entry durable (a folder we may write but not read, say)
  // does not make the save a failure.
  if (const UniqueFd fd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)); fd) ::fsync(fd.get());
  errno = saved;
}

}  // namespace

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      errno = EIO;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

ObjectFileStatus replaceFileSafely(const char* fileName, const std::function<bool(int fd)>& writeContents) {
  // Write where the name leads: through a symbolic link to its target, so
  // that the link survives the save, but only through a link the kernel
  // itself would follow.
  PathEnd target;
  if (!walkPath(fileName, &target)) return OBJ_OPEN_FAILED;
  const int folder = target.folder.get();
  const char* name = target.name.c_str();

  mode_t mode = 0666;
  if (target.exists) {
    if (!S_ISREG(target.info.st_mode)) {
      errno = S_ISDIR(target.info.st_mode) ? EISDIR : EINVAL;
      return OBJ_OPEN_FAILED;
    }
    // The old file must be writable by us, as it would be for writing in
    // place: replacing a read-only file would bypass its protection.
    if (!UniqueFd(::openat(folder, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC))) return OBJ_OPEN_FAILED;
    mode = target.info.st_mode & 07777;
  }

  std::string temporary;
  UniqueFd fd = createSibling(folder, mode, &temporary);
  if (!fd) return OBJ_OPEN_FAILED;

  bool ok = writeContents(fd.get());
  if (ok && target.exists) ok = ::fchmod(fd.get(), mode) == 0;
  if (ok) ok = ::fsync(fd.get()) == 0;
  if (!fd.close()) ok = false;
  if (ok) ok = ::renameat(folder, temporary.c_str(), folder, name) == 0;
  if (!ok) {
    const int saved = errno;
    ::unlinkat(folder, temporary.c_str(), 0);
    errno = saved;
    return OBJ_WRITE_FAILED;
  }
  syncFolder(folder);
  return OBJ_OK;
}
