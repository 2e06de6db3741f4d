// Any bytes as an object file: the reader must give the status the format
// says and exactly the object that the field rule yields, with no crash, leak
// or undefined behaviour. The expected object is worked out independently
// with strtol on each field's own columns.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/object_file.h"

namespace {

// strtol sees the field's columns as a text of their own.
long referenceField(const std::uint8_t* data, int column, int width) {
  char text[8] = {};
  std::memcpy(text, data + column, static_cast<std::size_t>(width));
  return std::strtol(text, nullptr, 10);
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "object file reader: %s\n", what);
  std::abort();
}

std::int32_t clamp(long v) { return static_cast<std::int32_t>(v > 1000 ? 1000 : v < -999 ? -999 : v); }

void checkHeader(const std::uint8_t* data, const ObjectHeader& h) {
  const int columns[9] = {0, 3, 8, 13, 18, 21, 24, 27, 30};
  const int widths[9] = {2, 4, 4, 4, 2, 2, 2, 2, 1};
  long v[9];
  for (int i = 0; i < 9; ++i) v[i] = referenceField(data, columns[i], widths[i]);
  std::uint16_t s1 = static_cast<std::uint16_t>(v[0]);
  if (s1 == 0) s1 = 1;
  std::int16_t s8 = static_cast<std::int16_t>(v[7]);
  s8 = s8 > 17 ? 17 : s8 < 0 ? 0 : s8;
  std::int16_t s9 = static_cast<std::int16_t>(v[8]);
  s9 = s9 > 3 ? 3 : s9 < 0 ? 0 : s9;
  if (h.setting1 != s1 || h.setting2 != static_cast<std::uint16_t>(v[1]) ||
      h.setting3 != static_cast<std::uint16_t>(v[2]) || h.setting4 != static_cast<std::uint16_t>(v[3]) ||
      h.setting5 != static_cast<std::uint16_t>(v[4]) || h.setting6 != static_cast<std::uint16_t>(v[5]) ||
      h.setting7 != static_cast<std::uint16_t>(v[6]) || h.setting8 != s8 || h.setting9 != s9 ||
      h.settingFlag != (data[32] == 'Y' ? 1 : 0))
    fail("header differs from the field rule");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The input lives in a memory file, named through /proc so that the
  // reader opens it as it would any file on disk.
  static const int fd = memfd_create("object", 0);
  static const std::string name = "/proc/self/fd/" + std::to_string(fd);
  if (ftruncate(fd, 0) != 0 || (size && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)))
    fail("cannot prepare the input");

  WireObject object{};
  const ObjectFileStatus status = readObjectFile(name.c_str(), &object, false, true);
  if (size < OBJECT_HEADER_SIZE) {
    if (status != OBJ_SHORT_HEADER) fail("short file not reported");
    const ObjectHeader& h = object.header;
    bool empty = !object.head && !object.tail && object.lineCount == 0 && !h.setting1 && !h.setting2 &&
                 !h.setting3 && !h.setting4 && !h.setting5 && !h.setting6 && !h.setting7 && !h.setting8 &&
                 !h.setting9 && !h.settingFlag;
    for (const LineRecord& e : object.bounds) empty = empty && !e.x1 && !e.y1 && !e.z1 && !e.x2 && !e.y2 && !e.z2;
    if (!empty) fail("short file left an object behind");
    return 0;
  }
  if (status != OBJ_OK) fail("complete header not accepted");
  checkHeader(data, object.header);

  const std::size_t records = (size - OBJECT_HEADER_SIZE) / OBJECT_RECORD_SIZE;
  if (object.lineCount != static_cast<std::int32_t>(records)) fail("wrong line count");
  const std::uint8_t* record = data + OBJECT_HEADER_SIZE;
  std::size_t seen = 0;
  for (const WireLine* line = object.head; line; line = line->next, record += OBJECT_RECORD_SIZE, ++seen) {
    const LineRecord& r = line->line;
    const std::int32_t got[6] = {r.x1, r.y1, r.z1, r.x2, r.y2, r.z2};
    const int columns[6] = {0, 7, 14, 21, 28, 35};
    for (int i = 0; i < 6; ++i)
      if (got[i] != clamp(referenceField(record, columns[i], 6))) fail("coordinate differs from the field rule");
  }
  if (seen != records) fail("list length differs from the line count");
  freeLines(&object);
  return 0;
}
