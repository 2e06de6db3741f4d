/*
 * Finds the object files to show and reads them one at a time. The default folder is the user's
 * own if objectFilesIn finds something there, otherwise the examples located from the running
 * program's path. A file must pass a check of its first line before the full reader opens it again
 * by name.
 */
#include "saver/object_files.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "model/object_file.h"
#include "model/object_file_columns.h"

namespace {

// The examples installed beside the program: BIN_TO_EXAMPLES is their
// folder relative to the programs' folder.
std::string installedExamples() {
  char program[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
  if (length <= 0) return "";
  const std::filesystem::path folder =
      std::filesystem::path(std::string(program, static_cast<std::size_t>(length))).parent_path();
  return (folder / BIN_TO_EXAMPLES).lexically_normal().string();
}

}  // namespace

std::vector<std::string> objectFilesIn(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code error;
  // The error_code forms report failure without throwing; an error midway ends the loop and keeps
  // the names found so far.
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error))
    if (entry->path().extension() == ".lnz") files.push_back(entry->path().string());
  // Directory order is unspecified. Sorting compares bytes, so B.lnz comes before a.lnz.
  std::sort(files.begin(), files.end());
  return files;
}

std::string defaultObjectFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  std::string own;
  // A relative XDG_DATA_HOME is ignored in favour of HOME, but an absolute one without objects
  // leads straight to the examples.
  if (data && data[0] == '/')
    own = std::string(data) + "/praxolin/objects";
  else if (home && home[0])
    own = std::string(home) + "/.local/share/praxolin/objects";
  if (!own.empty() && !objectFilesIn(own).empty()) return own;
  return installedExamples();
}

bool readSaverObject(const std::string& fileName, WireObject* object, std::string* reason) {
  std::ifstream file(fileName, std::ios::binary);
  char line[OBJECT_HEADER_SIZE];
  if (!file) {
    *reason = std::strerror(errno);
    return false;
  }
  if (!file.read(line, sizeof line)) {
    *reason = std::filesystem::is_directory(fileName) ? std::strerror(EISDIR) : "not an object file";
    return false;
  }
  if (!objfile::hasHeaderShape(line)) {
    *reason = "not an object file";
    return false;
  }
  if (readObjectFile(fileName.c_str(), object, false, false) != OBJ_OK) {
    *reason = std::strerror(errno);
    return false;
  }
  return true;
}
