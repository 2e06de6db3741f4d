// Saving object files without ever losing the old one: the object is
// formatted into large blocks and written through replaceFileSafely.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "model/object_file.h"
#include "model/object_file_columns.h"
#include "model/path_walk.h"
#include "model/safe_write.h"
#include "platform/unique_fd.h"

namespace {

constexpr std::size_t kWriteBlock = 1 << 18;
constexpr std::size_t kLineBatch = 1024;  // records asked for at a time

bool objectFitsColumns(const WireObject* object) {
  if (!objfile::headerFitsColumns(object->header)) return false;
  for (const WireLine* line = object->head; line; line = line->next)
    if (!objfile::recordFitsColumns(line->line)) return false;
  return true;
}

// Formats the header and then record after record into a large block,
// written whenever it is full.
class BlockWriter {
 public:
  BlockWriter(int fd, const ObjectHeader& header) : fd_(fd), buffer_(kWriteBlock) {
    objfile::formatHeader(header, buffer_.data());
    used_ = OBJECT_HEADER_SIZE;
  }
  bool add(const LineRecord& record) {
    if (used_ + OBJECT_RECORD_SIZE > buffer_.size()) {
      if (!writeAll(fd_, buffer_.data(), used_)) return false;
      used_ = 0;
    }
    objfile::formatRecord(record, buffer_.data() + used_);
    used_ += OBJECT_RECORD_SIZE;
    return true;
  }
  bool finish() { return writeAll(fd_, buffer_.data(), used_); }

 private:
  int fd_;
  std::vector<char> buffer_;
  std::size_t used_;
};

bool writeObject(int fd, const WireObject* object) {
  BlockWriter writer(fd, object->header);
  for (const WireLine* line = object->head; line; line = line->next)
    if (!writer.add(line->line)) return false;
  return writer.finish();
}

}  // namespace

ObjectFileStatus writeObjectFile(const char* fileName, const WireObject* object) {
  if (!objectFitsColumns(object)) return OBJ_WRITE_FAILED;
  return replaceFileSafely(fileName, [object](int fd) { return writeObject(fd, object); });
}

ObjectFileStatus writeObjectLines(const char* fileName, const ObjectHeader& header,
                                  const std::function<std::size_t(LineRecord* lines, std::size_t room)>& next) {
  if (!objfile::headerFitsColumns(header)) return OBJ_WRITE_FAILED;
  return replaceFileSafely(fileName, [&header, &next](int fd) {
    BlockWriter writer(fd, header);
    LineRecord lines[kLineBatch];
    while (const std::size_t count = next(lines, kLineBatch)) {
      for (std::size_t i = 0; i < count; ++i) {
        // A value that would not keep its column fails the save as a write
        // error does: the old file stays as it was.
        if (!objfile::recordFitsColumns(lines[i])) {
          errno = EINVAL;
          return false;
        }
        if (!writer.add(lines[i])) return false;
      }
    }
    return writer.finish();
  });
}

ObjectFileStatus writeObjectData(int fd, const WireObject* object) {
  if (!objectFitsColumns(object)) return OBJ_WRITE_FAILED;
  return writeObject(fd, object) ? OBJ_OK : OBJ_WRITE_FAILED;
}

ObjectFileStatus rewriteObjectHeader(const char* fileName, const WireObject* object) {
  if (!objfile::headerFitsColumns(object->header)) return OBJ_WRITE_FAILED;
  // Through links as a save goes through them: never through another
  // user's link in a sticky folder anyone may write.
  PathEnd target;
  if (!walkPath(fileName, &target)) return OBJ_OPEN_FAILED;
  // Non-blocking, so that a FIFO without a reader fails instead of hanging;
  // anything but a regular file is refused.
  UniqueFd fd(::openat(target.folder.get(), target.name.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return OBJ_OPEN_FAILED;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return OBJ_OPEN_FAILED;
  char header[OBJECT_HEADER_SIZE];
  objfile::formatHeader(object->header, header);
  bool ok = ::pwrite(fd.get(), header, objfile::kHeaderTextLength, 0) == objfile::kHeaderTextLength;
  if (!fd.close()) ok = false;
  return ok ? OBJ_OK : OBJ_WRITE_FAILED;
}
