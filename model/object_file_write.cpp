// Saving object files without ever losing the old one.
//
// The object is written to a new file in the target's folder and renamed over
// the target only after every byte is on disk, so a full disk, a write error
// or a crash in the middle leaves the user's previous file whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "model/object_file.h"
#include "model/object_file_columns.h"

namespace {

constexpr std::size_t kWriteBlock = 1 << 18;

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool objectFitsColumns(const WireObject* object) {
  if (!objfile::headerFitsColumns(object->header)) return false;
  for (const WireLine* line = object->head; line; line = line->next)
    if (!objfile::recordFitsColumns(line->line)) return false;
  return true;
}

bool writeObject(int fd, const WireObject* object) {
  std::vector<char> buffer(kWriteBlock);
  std::size_t used = OBJECT_HEADER_SIZE;
  objfile::formatHeader(object->header, buffer.data());
  for (const WireLine* line = object->head; line; line = line->next) {
    if (used + OBJECT_RECORD_SIZE > buffer.size()) {
      if (!writeAll(fd, buffer.data(), used)) return false;
      used = 0;
    }
    objfile::formatRecord(line->line, buffer.data() + used);
    used += OBJECT_RECORD_SIZE;
  }
  return writeAll(fd, buffer.data(), used);
}

std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Creates a new file beside the target. O_EXCL with a random name instead of
// mkstemp, so that the umask applies to a new file's permissions as it would
// to the file created in place.
int createSibling(const std::string& folder, mode_t mode, std::string* name) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "/.lnz-save-%016llx",
                  static_cast<unsigned long long>(random()));
    *name = folder + suffix;
    int fd = ::open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

void syncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // The rename has happened and the new file is complete; a failure to make
  // the folder entry durable does not make the save a failure.
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

ObjectFileStatus writeObjectFile(const char* fileName, const WireObject* object) {
  if (!objectFitsColumns(object)) return OBJ_WRITE_FAILED;
  if (fileName[0] == '\0') return OBJ_OPEN_FAILED;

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
    if (!S_ISREG(existing.st_mode)) return OBJ_OPEN_FAILED;
    // The old file must be writable by us, as it would be for writing in
    // place: replacing a read-only file would bypass its protection.
    int probe = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (probe < 0) return OBJ_OPEN_FAILED;
    ::close(probe);
    mode = existing.st_mode & 07777;
    replacing = true;
  } else if (errno != ENOENT) {
    return OBJ_OPEN_FAILED;
  }

  const std::string folder = folderOf(target);
  std::string temporary;
  int fd = createSibling(folder, mode, &temporary);
  if (fd < 0) return OBJ_OPEN_FAILED;

  bool ok = writeObject(fd, object);
  if (ok && replacing) ok = ::fchmod(fd, mode) == 0;
  if (ok) ok = ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok) ok = ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return OBJ_WRITE_FAILED;
  }
  syncFolder(folder);
  return OBJ_OK;
}

ObjectFileStatus rewriteObjectHeader(const char* fileName, const WireObject* object) {
  if (!objfile::headerFitsColumns(object->header)) return OBJ_WRITE_FAILED;
  // Non-blocking, so that a FIFO without a reader fails instead of hanging;
  // anything but a regular file is refused.
  int fd = ::open(fileName, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return OBJ_OPEN_FAILED;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return OBJ_OPEN_FAILED;
  }
  char header[OBJECT_HEADER_SIZE];
  objfile::formatHeader(object->header, header);
  bool ok = ::pwrite(fd, header, objfile::kHeaderTextLength, 0) == objfile::kHeaderTextLength;
  if (::close(fd) != 0) ok = false;
  return ok ? OBJ_OK : OBJ_WRITE_FAILED;
}
