// Any bytes as OBJ text, read with each of the three scalings. The reader
// must not crash, leak or hit undefined behaviour, and its answers must
// agree with each other:
//   - malformed text is refused alike, with the same "NAME:N: ..." line,
//     whatever the scaling;
//   - an accepted object has only coordinates in -999..1000, and Fit gives
//     as many lines as Automatic;
//   - Keep gives exactly Automatic's lines or refuses for --keep's reason;
//   - the object written back as OBJ reads again (with Keep) as the same
//     header and lines.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "tools/convert/obj_export.h"
#include "tools/convert/obj_import.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "OBJ reader: %s %s\n", what, detail.c_str());
  std::abort();
}

bool sameLines(const WireObject& a, const WireObject& b) {
  const WireLine* x = a.head;
  const WireLine* y = b.head;
  for (; x && y; x = x->next, y = y->next)
    if (std::memcmp(&x->line, &y->line, sizeof x->line) != 0) return false;
  return !x && !y;
}

// Field by field: the record has padding, which nothing promises to copy.
bool sameHeader(const ObjectHeader& a, const ObjectHeader& b) {
  return a.setting1 == b.setting1 && a.setting2 == b.setting2 && a.setting3 == b.setting3 &&
         a.setting4 == b.setting4 && a.setting5 == b.setting5 && a.setting6 == b.setting6 &&
         a.setting7 == b.setting7 && a.setting8 == b.setting8 && a.setting9 == b.setting9 &&
         a.settingFlag == b.settingFlag;
}

void checkRange(const WireObject& object) {
  for (const WireLine* line = object.head; line; line = line->next)
    for (std::int32_t v : {line->line.x1, line->line.y1, line->line.z1, line->line.x2, line->line.y2, line->line.z2})
      if (v < -999 || v > 1000) fail("coordinate out of range:", std::to_string(v));
}

// "in.obj:N: something", N a line number from 1.
void checkMessage(const std::string& message) {
  const std::string prefix = "in.obj:";
  std::size_t at = prefix.size();
  while (at < message.size() && message[at] >= '0' && message[at] <= '9') ++at;
  if (message.compare(0, prefix.size(), prefix) != 0 || at == prefix.size() || message[prefix.size()] == '0' ||
      message.compare(at, 2, ": ") != 0 || message.size() == at + 2 || message.find('\n') != std::string::npos)
    fail("malformed message:", message);
}

std::string exported(const WireObject& object) {
  static const int fd = memfd_create("obj", 0);
  if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0 || !exportObj(fd, &object)) fail("cannot write OBJ");
  std::string text(static_cast<std::size_t>(lseek(fd, 0, SEEK_END)), '\0');
  if (pread(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) fail("cannot read OBJ back");
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  WireObject automatic{}, fit{}, keep{};
  std::string automaticError, fitError, keepError;
  const bool automaticOk = importObj(text, "in.obj", ObjScaling::Automatic, &automatic, &automaticError);
  const bool fitOk = importObj(text, "in.obj", ObjScaling::Fit, &fit, &fitError);
  const bool keepOk = importObj(text, "in.obj", ObjScaling::Keep, &keep, &keepError);

  if (!automaticOk) {
    checkMessage(automaticError);
    if (fitOk || keepOk || fitError != automaticError || keepError != automaticError)
      fail("scalings disagree on malformed text:", automaticError);
    if (automatic.head || fit.head || keep.head) fail("a refused text left lines behind");
    return 0;
  }
  if (!fitOk) fail("Fit refused what Automatic took:", fitError);
  checkRange(automatic);
  checkRange(fit);
  if (automatic.lineCount != fit.lineCount) fail("Fit and Automatic differ in lines");
  if (keepOk) {
    if (!sameLines(keep, automatic)) fail("Keep and Automatic differ");
  } else {
    checkMessage(keepError);
    if (keepError.find("--keep forbids scaling") == std::string::npos) fail("Keep refused for no reason:", keepError);
  }

  WireObject back{};
  std::string backError;
  if (!importObj(exported(automatic), "in.obj", ObjScaling::Keep, &back, &backError))
    fail("the written OBJ does not read back:", backError);
  if (!sameLines(back, automatic) || !sameHeader(back.header, automatic.header))
    fail("the written OBJ reads back differently");

  for (WireObject* object : {&automatic, &fit, &keep, &back}) freeLines(object);
  return 0;
}
