// Reading object files.
//
// The file is read in large blocks and each record is parsed by hand from its
// fixed columns; the result is the same as reading one 36-byte header and
// then 44-byte records one at a time until a read comes up short.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "model/object_file.h"
#include "model/object_file_columns.h"
#include "platform/unique_fd.h"

namespace {

constexpr std::size_t kReadBlock = OBJECT_RECORD_SIZE * 6000;  // about 256 KiB

// Reads until the buffer is full or the file ends; a read error ends the
// data as the end of the file would. Returns the number of bytes read.
std::size_t readFully(int fd, char* buffer, std::size_t size) {
  std::size_t total = 0;
  while (total < size) {
    ssize_t got = ::read(fd, buffer + total, size - total);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    total += static_cast<std::size_t>(got);
  }
  return total;
}

std::int32_t clampCoordinate(std::int32_t value) {
  return value > 1000 ? 1000 : value < -999 ? -999 : value;
}

// Line record: x1 at column 0, y1 at 7, z1 at 14, x2 at 21, y2 at 28, z2 at
// 35, six columns each; the blanks, the '_' and the CR LF are not looked at.
LineRecord parseRecord(const char* text, bool clamp) {
  std::int32_t v[6];
  for (int i = 0; i < 6; ++i) {
    v[i] = objfile::parseField(text + objfile::kCoordinateColumns[i], objfile::kCoordinateWidth);
    if (clamp) v[i] = clampCoordinate(v[i]);
  }
  return {v[0], v[1], v[2], v[3], v[4], v[5]};
}

void finishRead(WireObject* object, bool makeCube, bool clampCoordinates) {
  computeBounds(object);
  if (!clampCoordinates) centreObject(object);
  if (makeCube) cubeBounds(object);
}

}  // namespace

ObjectFileStatus readObjectFile(const char* fileName, WireObject* object, bool makeCube,
                                bool clampCoordinates) {
  freeLines(object);

  // Only regular files are objects. Opening without blocking keeps a FIFO
  // from hanging the caller; a folder or a device is refused as unopenable.
  const UniqueFd fd(::open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return OBJ_OPEN_FAILED;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return OBJ_OPEN_FAILED;

  std::vector<char> buffer(kReadBlock);
  if (readFully(fd.get(), buffer.data(), OBJECT_HEADER_SIZE) < OBJECT_HEADER_SIZE) return OBJ_SHORT_HEADER;
  objfile::parseHeader(buffer.data(), &object->header);
  object->lineCount = 0;

  // Whole records are parsed from each block; the partial record at a
  // block's end moves to the front and is completed by the next read. A
  // short read means the file ended (or a read failed): a partial record
  // still held then is ignored.
  std::size_t held = 0;
  bool ended = false;
  while (!ended) {
    const std::size_t wanted = buffer.size() - held;
    const std::size_t got = readFully(fd.get(), buffer.data() + held, wanted);
    ended = got < wanted;
    held += got;
    const char* record = buffer.data();
    for (; held >= static_cast<std::size_t>(OBJECT_RECORD_SIZE); held -= OBJECT_RECORD_SIZE) {
      const LineRecord line = parseRecord(record, clampCoordinates);
      appendLine(object, &line);
      ++object->lineCount;
      record += OBJECT_RECORD_SIZE;
    }
    std::memmove(buffer.data(), record, held);
  }
  finishRead(object, makeCube, clampCoordinates);
  return OBJ_OK;
}

ObjectFileStatus readObjectBytes(const char* bytes, std::size_t size, WireObject* object, bool makeCube,
                                 bool clampCoordinates) {
  freeLines(object);
  if (size < static_cast<std::size_t>(OBJECT_HEADER_SIZE)) return OBJ_SHORT_HEADER;
  objfile::parseHeader(bytes, &object->header);
  object->lineCount = 0;
  for (std::size_t at = OBJECT_HEADER_SIZE; size - at >= static_cast<std::size_t>(OBJECT_RECORD_SIZE);
       at += OBJECT_RECORD_SIZE) {
    const LineRecord line = parseRecord(bytes + at, clampCoordinates);
    appendLine(object, &line);
    ++object->lineCount;
  }
  finishRead(object, makeCube, clampCoordinates);
  return OBJ_OK;
}
