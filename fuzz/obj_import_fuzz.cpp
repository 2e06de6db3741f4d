// Any bytes as OBJ text, read with each of the three scalings. The reader
// must not crash, leak or hit undefined behaviour, and its answers must
// agree with each other:
//   - malformed text is refused alike, with the same "NAME:N: ..." line,
//     whatever the scaling, and every scaling gives the same warnings;
//   - an accepted object has only coordinates in -999..1000, and Fit gives
//     as many lines as Automatic;
//   - Automatic gives exactly Keep's lines or exactly Fit's; Keep refuses
//     only for --keep's reason;
//   - with a line limit, Keep gives the first of its lines;
//   - the object written back as OBJ reads again (by default) as the same
//     header and lines, without a warning unless it is empty.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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
  return a.setting1 == b.setting1 && a.setting2 == b.setting2 && a.setting3 == b.setting3 && a.setting4 == b.setting4 &&
         a.setting5 == b.setting5 && a.setting6 == b.setting6 && a.setting7 == b.setting7 && a.setting8 == b.setting8 &&
         a.setting9 == b.setting9 && a.settingFlag == b.settingFlag;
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

struct Reading {
  WireObject object{};
  std::string error;
  std::vector<std::string> warnings;
  bool ok = false;
};

void read(std::string_view text, ObjScaling scaling, std::size_t lineLimit, Reading* reading) {
  ObjImport how;
  how.scaling = scaling;
  how.lineLimit = lineLimit;
  how.warn = [reading](const std::string& warning) { reading->warnings.push_back(warning); };
  reading->ok = importObj(text, "in.obj", how, &reading->object, &reading->error);
}

// Whether a's lines are the first of b's.
bool firstLinesOf(const WireObject& a, const WireObject& b) {
  const WireLine* y = b.head;
  for (const WireLine* x = a.head; x; x = x->next, y = y->next)
    if (!y || std::memcmp(&x->line, &y->line, sizeof x->line) != 0) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Reading automatic, fit, keep;
  read(text, ObjScaling::Automatic, SIZE_MAX, &automatic);
  read(text, ObjScaling::Fit, SIZE_MAX, &fit);
  read(text, ObjScaling::Keep, SIZE_MAX, &keep);

  if (!automatic.ok) {
    checkMessage(automatic.error);
    if (fit.ok || keep.ok || fit.error != automatic.error || keep.error != automatic.error)
      fail("scalings disagree on malformed text:", automatic.error);
    if (automatic.object.head || fit.object.head || keep.object.head) fail("a refused text left lines behind");
    return 0;
  }
  if (!fit.ok) fail("Fit refused what Automatic took:", fit.error);
  if (fit.warnings != automatic.warnings || (keep.ok && keep.warnings != automatic.warnings))
    fail("scalings disagree on the warnings");
  for (const std::string& warning : automatic.warnings)
    if (warning.rfind("in.obj", 0) != 0 || warning.find(": warning: ") == std::string::npos)
      fail("malformed warning:", warning);
  checkRange(automatic.object);
  checkRange(fit.object);
  if (automatic.object.lineCount != fit.object.lineCount) fail("Fit and Automatic differ in lines");
  if (!sameLines(automatic.object, fit.object) && !(keep.ok && sameLines(automatic.object, keep.object)))
    fail("Automatic neither keeps nor fits");
  if (keep.ok) {
    Reading limited;
    read(text, ObjScaling::Keep, 1 + data[0] % 8, &limited);
    if (!limited.ok) fail("a line limit made Keep refuse:", limited.error);
    if (!firstLinesOf(limited.object, keep.object)) fail("a line limit gave other lines than the first");
    freeLines(&limited.object);
  } else {
    checkMessage(keep.error);
    if (keep.error.find("--keep forbids scaling") == std::string::npos) fail("Keep refused for no reason:", keep.error);
  }

  Reading back;
  read(exported(automatic.object), ObjScaling::Automatic, SIZE_MAX, &back);
  if (!back.ok) fail("the written OBJ does not read back:", back.error);
  if (!sameLines(back.object, automatic.object) || !sameHeader(back.object.header, automatic.object.header))
    fail("the written OBJ reads back differently");
  if (back.warnings.size() != (automatic.object.head ? 0u : 1u)) fail("the written OBJ reads back with warnings");

  for (Reading* reading : {&automatic, &fit, &keep, &back}) freeLines(&reading->object);
  return 0;
}
