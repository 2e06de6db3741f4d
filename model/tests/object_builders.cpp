/*
 * Turns lists of line records into objects and back, and gives tests the comparisons, printing and
 * whole-file access they need to check results. The equality operators serve both isAllZero and
 * the tests' own assertions, and the stream operator makes a failed comparison readable. The file
 * helpers throw on failure instead of returning a status.
 */
#include "model/tests/object_builders.h"

#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <stdexcept>

// The member initialiser has already zeroed the object, so the first append starts from a null
// head and tail.
OwnedObject::OwnedObject(const std::vector<LineRecord>& lines) {
  for (const LineRecord& line : lines) appendLine(&object, &line);
}

std::vector<LineRecord> linesOf(const WireObject* object) {
  std::vector<LineRecord> lines;
  for (const WireLine* line = object->head; line; line = line->next) lines.push_back(line->line);
  return lines;
}

bool isAllZero(const WireObject& object) {
  for (const LineRecord& edge : object.bounds)
    if (!(edge == LineRecord{})) return false;
  return !object.head && !object.tail && object.header == ObjectHeader{} && object.lineCount == 0;
}

bool operator==(const LineRecord& a, const LineRecord& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.z1 == b.z1 && a.x2 == b.x2 && a.y2 == b.y2 && a.z2 == b.z2;
}

// A field added to the header must be added here too, or tests would overlook a difference in it.
bool operator==(const ObjectHeader& a, const ObjectHeader& b) {
  return a.setting1 == b.setting1 && a.setting2 == b.setting2 && a.setting3 == b.setting3 &&
         a.setting4 == b.setting4 && a.setting5 == b.setting5 && a.setting6 == b.setting6 &&
         a.setting7 == b.setting7 && a.setting8 == b.setting8 && a.setting9 == b.setting9 &&
         a.settingFlag == b.settingFlag;
}

std::ostream& operator<<(std::ostream& out, const LineRecord& r) {
  return out << "(" << r.x1 << ", " << r.y1 << ", " << r.z1 << ")-(" << r.x2 << ", " << r.y2 << ", "
             << r.z2 << ")";
}

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened throws, so a test can tell a lost file from an empty one.
std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
