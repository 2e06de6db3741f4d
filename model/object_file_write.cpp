// Saving object files without ever losing the old one: the object is
// formatted into large blocks and written through replaceFileSafely.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "model/object_file.h"
#include "model/object_file_columns.h"
#include "model/safe_write.h"
#include "platform/unique_fd.h"

namespace {

constexpr std::size_t kWriteBlock = 1 << 18;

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

}  // namespace

ObjectFileStatus writeObjectFile(const char* fileName, const WireObject* object) {
  if (!objectFitsColumns(object)) return OBJ_WRITE_FAILED;
  return replaceFileSafely(fileName, [object](int fd) { return writeObject(fd, object); });
}

ObjectFileStatus writeObjectData(int fd, const WireObject* object) {
  if (!objectFitsColumns(object)) return OBJ_WRITE_FAILED;
  return writeObject(fd, object) ? OBJ_OK : OBJ_WRITE_FAILED;
}

ObjectFileStatus rewriteObjectHeader(const char* fileName, const WireObject* object) {
  if (!objfile::headerFitsColumns(object->header)) return OBJ_WRITE_FAILED;
  // Non-blocking, so that a FIFO without a reader fails instead of hanging;
  // anything but a regular file is refused.
  UniqueFd fd(::open(fileName, O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return OBJ_OPEN_FAILED;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return OBJ_OPEN_FAILED;
  char header[OBJECT_HEADER_SIZE];
  objfile::formatHeader(object->header, header);
  bool ok = ::pwrite(fd.get(), header, objfile::kHeaderTextLength, 0) == objfile::kHeaderTextLength;
  if (!fd.close()) ok = false;
  return ok ? OBJ_OK : OBJ_WRITE_FAILED;
}
