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

// Header line, columns counted from 0:
//   0-1 setting1, 3-6 setting2, 8-11 setting3, 13-16 setting4, 18-19 setting5,
//   21-22 setting6, 24-25 setting7, 27-28 setting8, 30 setting9, 32 'Y' or not.
// Each setting keeps the low 16 bits of its field's value; the separators are
// not looked at.
void parseHeader(const char* text, ObjectHeader* h) {
  std::int32_t v[9];
  for (int i = 0; i < 9; ++i)
    v[i] = objfile::parseField(text + objfile::kSettingColumns[i].column, objfile::kSettingColumns[i].width);
  h->setting1 = static_cast<std::uint16_t>(v[0]);
  h->setting2 = static_cast<std::uint16_t>(v[1]);
  h->setting3 = static_cast<std::uint16_t>(v[2]);
  h->setting4 = static_cast<std::uint16_t>(v[3]);
  h->setting5 = static_cast<std::uint16_t>(v[4]);
  h->setting6 = static_cast<std::uint16_t>(v[5]);
  h->setting7 = static_cast<std::uint16_t>(v[6]);
  h->setting8 = static_cast<std::int16_t>(v[7]);
  h->setting9 = static_cast<std::int16_t>(v[8]);
  h->settingFlag = text[objfile::kFlagColumn] == 'Y' ? 1 : 0;

  // setting1 is a count that must not be zero; setting8 is a colour code
  // and setting9 a mode, each limited to the values that have a meaning.
  if (h->setting1 == 0) h->setting1 = 1;
  if (h->setting8 > 17) h->setting8 = 17;
  if (h->setting8 < 0) h->setting8 = 0;
  if (h->setting9 > 3) h->setting9 = 3;
  if (h->setting9 < 0) h->setting9 = 0;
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

ObjectFileStatus readObjectFile(const char* fileName, WireObject* object, bool makeCube,
                                bool clampCoordinates) {
  freeLines(object);

  // Only regular files are objects. Opening without blocking keeps a FIFO
  // from hanging the caller; a folder or a device is refused as unopenable.
  int fd = ::open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return OBJ_OPEN_FAILED;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return OBJ_OPEN_FAILED;
  }

  std::vector<char> buffer(kReadBlock);
  if (readFully(fd, buffer.data(), OBJECT_HEADER_SIZE) < OBJECT_HEADER_SIZE) {
    ::close(fd);
    return OBJ_SHORT_HEADER;
  }
  parseHeader(buffer.data(), &object->header);
  object->lineCount = 0;

  // Whole records are parsed from each block; the partial record at a
  // block's end moves to the front and is completed by the next read. A
  // short read means the file ended (or a read failed): a partial record
  // still held then is ignored.
  std::size_t held = 0;
  bool ended = false;
  while (!ended) {
    const std::size_t wanted = buffer.size() - held;
    const std::size_t got = readFully(fd, buffer.data() + held, wanted);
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
  ::close(fd);

  computeBounds(object);
  if (!clampCoordinates) centreObject(object);
  if (makeCube) cubeBounds(object);
  return OBJ_OK;
}
