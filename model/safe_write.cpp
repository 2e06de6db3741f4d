#include "model/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "platform/unique_fd.h"

namespace {

std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Creates a new file beside the target. O_EXCL with a random name instead of
// mkstemp, so that the umask applies to a new file's permissions as it would
// to the file created in place.
UniqueFd createSibling(const std::string& folder, mode_t mode, std::string* name) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "/.lnz-save-%016llx",
                  static_cast<unsigned long long>(random()));
    *name = folder + suffix;
    UniqueFd fd(::open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (fd || errno != EEXIST) return fd;
  }
  return UniqueFd();
}

void syncFolder(const std::string& folder) {
  const int saved = errno;
  // The rename has happened and the new file is complete; a failure to
  // make the folder entry durable does not make the save a failure.
  if (const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); fd) ::fsync(fd.get());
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
  if (fileName[0] == '\0') {
    errno = ENOENT;
    return OBJ_OPEN_FAILED;
  }

  // Write where the name leads: through a symbolic link to its target, so
  // that the link survives the save.
  std::string target = fileName;
  if (char* resolved = ::realpath(fileName, nullptr)) {
    target = resolved;
    std::free(resolved);
  }

  mode_t mode = 0666;
  bool replacing = false;
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) {
    if (!S_ISREG(existing.st_mode)) {
      errno = S_ISDIR(existing.st_mode) ? EISDIR : EINVAL;
      return OBJ_OPEN_FAILED;
    }
    // The old file must be writable by us, as it would be for writing in
    // place: replacing a read-only file would bypass its protection.
    if (!UniqueFd(::open(target.c_str(), O_WRONLY | O_CLOEXEC))) return OBJ_OPEN_FAILED;
    mode = existing.st_mode & 07777;
    replacing = true;
  } else if (errno != ENOENT) {
    return OBJ_OPEN_FAILED;
  }

  const std::string folder = folderOf(target);
  std::string temporary;
  UniqueFd fd = createSibling(folder, mode, &temporary);
  if (!fd) return OBJ_OPEN_FAILED;

  bool ok = writeContents(fd.get());
  if (ok && replacing) ok = ::fchmod(fd.get(), mode) == 0;
  if (ok) ok = ::fsync(fd.get()) == 0;
  if (!fd.close()) ok = false;
  if (ok) ok = ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    const int saved = errno;
    ::unlink(temporary.c_str());
    errno = saved;
    return OBJ_WRITE_FAILED;
  }
  syncFolder(folder);
  return OBJ_OK;
}
