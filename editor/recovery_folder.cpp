#include "editor/recovery_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>

#include "editor/recovery.h"

std::string recoveryFolder() {
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/')
    return std::string(state) + "/praxolin/recovery";
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
    return std::string(home) + "/.local/state/praxolin/recovery";
  return {};
}

UniqueFd openRecoveryFolder(std::string* folder, std::string* why) {
  *folder = recoveryFolder();
  if (folder->empty()) {
    *why = "neither XDG_STATE_HOME nor HOME is a full path";
    return UniqueFd();
  }
  // Missing folders are made private; existing ones are left as they are,
  // and only the last is checked: it alone holds the copies.
  for (std::size_t slash = folder->find('/', 1); slash != std::string::npos; slash = folder->find('/', slash + 1))
    ::mkdir(folder->substr(0, slash).c_str(), 0700);
  ::mkdir(folder->c_str(), 0700);
  UniqueFd fd(::open(folder->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!fd || ::fstat(fd.get(), &info) != 0) {
    *why = *folder + ": " + std::strerror(errno);
    return UniqueFd();
  }
  if (info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
    *why = *folder + " is not the user's own private folder";
    return UniqueFd();
  }
  return fd;
}

std::string documentPath(const char* fileName) {
  if (fileName == nullptr || fileName[0] == '\0') return {};
  char resolved[PATH_MAX];
  if (::realpath(fileName, resolved) != nullptr) return resolved;
  if (fileName[0] == '/') return fileName;
  char* cwd = ::getcwd(nullptr, 0);
  if (cwd == nullptr) return fileName;
  std::string path = std::string(cwd) + "/" + fileName;
  std::free(cwd);
  return path;
}

std::string recoveryPrefix(pid_t pid, std::uint64_t started) {
  return "praxolin-" + std::to_string(pid) + "-" + std::to_string(started) + "-";
}

namespace {

// Removes each file of the folder whose name `remove` picks.
void removeWhere(int folder, const std::function<bool(const char* name)>& remove) {
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* entries = ::fdopendir(listing);
  if (entries == nullptr) {
    ::close(listing);
    return;
  }
  while (const dirent* entry = ::readdir(entries))
    if (remove(entry->d_name)) ::unlinkat(folder, entry->d_name, 0);
  ::closedir(entries);
}

}  // namespace

void removeRecoveryFiles(int folder, const std::string& recordName, const std::string& prefix) {
  // The record first: without it, what is left is never offered.
  ::unlinkat(folder, recordName.c_str(), 0);
  removeWhere(folder, [&](const char* name) { return std::strncmp(name, prefix.c_str(), prefix.size()) == 0; });
}

namespace {

// A write of even a million lines takes a second or so; a temporary file
// this old has no writer left.
constexpr std::time_t kAbandonedAfterSeconds = 600;

// Whether `name` ("praxolin-PID-START-...") is a file of an editor that has
// ended and left no record to offer it by.
bool unrecordedFileOfAnEndedEditor(int folder, const char* name) {
  long long pid = 0;
  unsigned long long started = 0;
  int length = 0;
  if (std::sscanf(name, "praxolin-%lld-%llu-%n", &pid, &started, &length) != 2 || length == 0 || pid <= 0) return false;
  if (std::strcmp(name + length, "record") == 0) return false;
  if (processStart(static_cast<pid_t>(pid)) == started) return false;
  const std::string record = recoveryPrefix(static_cast<pid_t>(pid), started) + "record";
  struct stat info {};
  return ::fstatat(folder, record.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

bool abandonedTemporary(int folder, const char* name) {
  struct stat info {};
  return std::strncmp(name, ".lnz-save-", 10) == 0 && ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(info.st_mode) && info.st_mtime < std::time(nullptr) - kAbandonedAfterSeconds;
}

}  // namespace

void removeLeftovers(int folder) {
  removeWhere(folder, [folder](const char* name) {
    return unrecordedFileOfAnEndedEditor(folder, name) || abandonedTemporary(folder, name);
  });
}
