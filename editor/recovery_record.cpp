/*
 * Turns a recovery record into text and back, and reads a process's start so that a record can be
 * tied to one process. Formatting writes fixed lines in a fixed order and closes them with a hash;
 * parsing recomputes that hash before it looks at any field, then demands the same lines in the
 * same order. The two must therefore change together.
 */
#include "editor/recovery_record.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

constexpr const char* kMagic = "praxolin recovery 1";

// Bytes are taken as unsigned char, so one above 127 in a path is mixed in as 128 to 255, not
// sign-extended. The product wraps modulo 2^64, as the hash intends.
std::uint64_t fnv1a(const std::string& bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

std::string hex(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, value);
  return text;
}

// A whole decimal number, nothing else.
bool parseNumber(const std::string& text, std::uint64_t* value) {
  // Any 19 digits stay below 10^19, and 64 bits hold about 1.8 x 10^19, so the sum below cannot
  // overflow.
  if (text.empty() || text.size() > 19) return false;
  std::uint64_t result = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    result = result * 10 + static_cast<std::uint64_t>(c - '0');
  }
  *value = result;
  return true;
}

}  // namespace

std::string formatRecoveryRecord(const RecoveryRecord& record) {
  const std::string document = record.document.empty() ? "Untitled" : record.document;
  // A line break inside a name would split its line in two, and the parser counts on one line per
  // field.
  if (document.find('\n') != std::string::npos || record.copy.find('\n') != std::string::npos) return "";
  std::string text = std::string(kMagic) + "\n";
  text += "copy " + record.copy + "\n";
  text += "bytes " + std::to_string(record.bytes) + "\n";
  text += "uid " + std::to_string(record.uid) + "\n";
  text += "pid " + std::to_string(record.pid) + "\n";
  text += "started " + std::to_string(record.started) + "\n";
  text += "time " + std::to_string(static_cast<long long>(record.time)) + "\n";
  text += "document " + document + "\n";
  return text + "check " + hex(fnv1a(text)) + "\n";
}

std::string parseRecoveryRecord(const std::string& text, RecoveryRecord* record) {
  // Searched from the end, because a document path may itself contain "check ", as in "/home/check
  // list"; the hex digits after the real one cannot.
  const std::size_t checkAt = text.rfind("check ");
  if (checkAt == std::string::npos || (checkAt > 0 && text[checkAt - 1] != '\n')) return "no check line";
  if (text.compare(checkAt, std::string::npos, "check " + hex(fnv1a(text.substr(0, checkAt))) + "\n") != 0)
    return "its check does not match: damaged";
  // Every field, in its order, once.
  static const char* const kFields[] = {"copy", "bytes", "uid", "pid", "started", "time", "document"};
  std::istringstream lines(text.substr(0, checkAt));
  std::string line;
  if (!std::getline(lines, line) || line != kMagic) return "not a recovery record";
  std::string values[7];
  for (int i = 0; i < 7; ++i) {
    const std::string prefix = std::string(kFields[i]) + " ";
    if (!std::getline(lines, line) || line.compare(0, prefix.size(), prefix) != 0)
      return std::string("no ") + kFields[i] + " line";
    values[i] = line.substr(prefix.size());
  }
  if (std::getline(lines, line)) return "more lines than a record has";
  std::uint64_t numbers[5];
  // values[1] to values[5] are the numeric fields, so bytes lands in numbers[0] and time in
  // numbers[4].
  for (int i = 1; i <= 5; ++i)
    if (!parseNumber(values[i], &numbers[i - 1])) return std::string("its ") + kFields[i] + " is not a number";
  // A copy is named without a folder, so that it can only lie in the
  // recovery folder itself.
  if (values[0].empty() || values[0].find('/') != std::string::npos || values[0][0] == '.')
    return "its copy is not a file of the recovery folder";
  if (values[6] != "Untitled" && values[6].front() != '/') return "its document is not a full path";
  record->copy = values[0];
  record->bytes = numbers[0];
  record->uid = static_cast<uid_t>(numbers[1]);
  record->pid = static_cast<pid_t>(numbers[2]);
  record->started = numbers[3];
  record->time = static_cast<std::time_t>(numbers[4]);
  record->document = values[6] == "Untitled" ? "" : values[6];
  // Casting back shows whether the narrower type kept the value: with a 32-bit uid_t, 4294967296
  // becomes 0 and is refused. The record is already filled here, so callers must go by the
  // returned text.
  if (static_cast<std::uint64_t>(record->uid) != numbers[1] || static_cast<std::uint64_t>(record->pid) != numbers[2] ||
      record->pid <= 0)
    return "its uid or pid is out of range";
  return "";
}

std::uint64_t processStart(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The command name, in parentheses, may hold spaces and parentheses of
  // its own; the fields after the last ")" are plain numbers. The start is
  // the 22nd field, the 20th after the name.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  for (int i = 0; i < 20 && fields >> field; ++i) {
  }
  std::uint64_t start = 0;
  // The stream has failed if fewer than 20 fields followed the name, and that gives 0 too.
  return fields && parseNumber(field, &start) ? start : 0;
}
