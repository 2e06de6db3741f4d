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


}  // namespace

ObjectFileStatus openObjectFile(const char* fileName, ObjectFileReader* reader, WireObject* object) {
  freeLines(object);
  reader->fd.reset();
  reader->held = 0;
  reader->ended = false;

  // Only regular files are objects. Opening without blocking keeps a FIFO
  // from hanging the caller; a folder or a device is refused as unopenable.
  UniqueFd fd(::open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return OBJ_OPEN_FAILED;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return OBJ_OPEN_FAILED;

  reader->buffer.resize(kReadBlock);
  if (readFully(fd.get(), reader->buffer.data(), OBJECT_HEADER_SIZE) < OBJECT_HEADER_SIZE) return OBJ_SHORT_HEADER;
  objfile::parseHeader(reader->buffer.data(), &object->header);
  object->lineCount = 0;
  reader->fd = std::move(fd);
  return OBJ_OK;
}

std::size_t readObjectLines(ObjectFileReader* reader, WireObject* object, bool clampCoordinates) {
  // Whole records are parsed from each block; the partial record at a
  // block's end moves to the front and is completed by the next read. A
  // short read means the file ended (or a read failed): a partial record
  // still held then is ignored.
  if (reader->ended || !reader->fd) return 0;
  std::vector<char>& buffer = reader->buffer;
  const std::size_t wanted = buffer.size() - reader->held;
  const std::size_t got = readFully(reader->fd.get(), buffer.data() + reader->held, wanted);
  if (got < wanted) {
    reader->ended = true;
    reader->fd.reset();
  }
  std::size_t held = reader->held + got;
  const char* record = buffer.data();
  std::size_t lines = 0;
  for (; held >= static_cast<std::size_t>(OBJECT_RECORD_SIZE); held -= OBJECT_RECORD_SIZE) {
    const LineRecord line = parseRecord(record, clampCoordinates);
    appendLine(object, &line);
    ++lines;
    record += OBJECT_RECORD_SIZE;
  }
  std::memmove(buffer.data(), record, held);
  reader->held = held;
  object->lineCount += static_cast<std::int32_t>(lines);
  return lines;
}

void finishObjectRead(WireObject* object, bool makeCube, bool clampCoordinates) {
  computeBounds(object);
  if (!clampCoordinates) centreObject(object);
  if (makeCube) cubeBounds(object);
}

ObjectFileStatus readObjectFile(const char* fileName, WireObject* object, bool makeCube,
                                bool clampCoordinates) {
  ObjectFileReader reader;
  const ObjectFileStatus status = openObjectFile(fileName, &reader, object);
  if (status != OBJ_OK) return status;
  while (!reader.ended) readObjectLines(&reader, object, clampCoordinates);
  finishObjectRead(object, makeCube, clampCoordinates);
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
  finishObjectRead(object, makeCube, clampCoordinates);
  return OBJ_OK;
}
