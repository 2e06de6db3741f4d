/*
 * Tries absolute folders in order and returns the first path this process may execute.
 */
#include "services/own_programs.h"

#include <limits.h>
#include <unistd.h>

namespace {

std::string folderOfThisProgram() {
  char path[PATH_MAX];
  // readlink writes no terminator; the returned length bounds the text.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  std::string text(path, static_cast<std::size_t>(length));
  return text.substr(0, text.rfind('/'));
}

}  // namespace

std::string ownProgramPath(const char* name) {
  for (const std::string& folder : {folderOfThisProgram(), std::string(PRAXOLIN_INSTALLED_BINDIR)}) {
    // Empty when the link was unreadable or the program sits directly in the root.
    if (folder.empty() || folder[0] != '/') continue;
    const std::string path = folder + "/" + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

const char* installedProgramFolder() { return PRAXOLIN_INSTALLED_BINDIR; }
