/*
 * Resolves a path and returns the canonical form only if each folder from the root down, and then
 * the file itself, passes checks on type, owner and write permission; the first failure ends the
 * walk with "".
 */
#include "services/trusted_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/unique_fd.h"

namespace {

bool trustedOwner(const struct stat& info) { return info.st_uid == geteuid() || info.st_uid == 0; }

bool trustedFolder(const struct stat& info) {
  // Mode 0775 fails but 1777 passes: in a sticky folder other users can add entries, yet not
  // rename or remove those they don't own.
  return S_ISDIR(info.st_mode) && trustedOwner(info) && ((info.st_mode & 022) == 0 || (info.st_mode & S_ISVTX) != 0);
}

bool trustedFile(const struct stat& info) {
  return S_ISREG(info.st_mode) && trustedOwner(info) && (info.st_mode & 022) == 0;
}

}  // namespace

std::string canonicalPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return {};
  return resolved;
}

std::string trustedModulePath(const std::string& path) {
  const std::string canonical = canonicalPath(path);
  if (canonical.empty()) return {};

  // Walk down from the root one component at a time, never following a
  // link, so each step looks at the very folder the next one is opened in.
  UniqueFd folder(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  bool trusted = static_cast<bool>(folder);
  // Start of the next component: for /usr/lib/a.so it goes 1, 5, 9, which leaves a.so for the file
  // check after the loop.
  std::size_t at = 1;
  while (trusted) {
    struct stat info {};
    trusted = fstat(folder.get(), &info) == 0 && trustedFolder(info);
    std::size_t slash = canonical.find('/', at);
    if (!trusted || slash == std::string::npos) break;
    folder.reset(openat(folder.get(), canonical.substr(at, slash - at).c_str(),
                        O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    trusted = static_cast<bool>(folder);
    at = slash + 1;
  }
  if (trusted) {
    struct stat info {};
    trusted = fstatat(folder.get(), canonical.c_str() + at, &info, AT_SYMLINK_NOFOLLOW) == 0 && trustedFile(info);
  }
  return trusted ? canonical : std::string();
}
