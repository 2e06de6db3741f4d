#include "model/path_walk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace {

// The kernel's protected_symlinks rule: a link is followed when it belongs
// to the follower, or lies in a folder that is not both sticky and writable
// by anyone, or belongs to that folder's owner.
bool mayFollow(const struct stat& folder, const struct stat& link) {
  if (link.st_uid == ::geteuid()) return true;
  if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
  return link.st_uid == folder.st_uid;
}

// Puts the entries of `path` in front of those still to walk, which are
// kept last first. A path that ends in "/" names a folder: a "." after its
// last entry makes the walk require one.
void walkNext(const std::string& path, std::vector<std::string>* pending) {
  std::vector<std::string> entries;
  std::size_t at = 0;
  while (at < path.size()) {
    std::size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    if (slash > at) entries.push_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  if (!entries.empty() && path.back() == '/') entries.push_back(".");
  pending->insert(pending->end(), entries.rbegin(), entries.rend());
}

UniqueFd openStart(const std::string& path) {
  return UniqueFd(::open(path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

bool readLink(int link, std::string* target) {
  std::vector<char> buffer(PATH_MAX);
  const ssize_t length = ::readlinkat(link, "", buffer.data(), buffer.size());
  if (length < 0) return false;
  if (static_cast<std::size_t>(length) == buffer.size()) {
    errno = ENAMETOOLONG;
    return false;
  }
  // An empty link leads nowhere, as the kernel has it.
  if (length == 0) {
    errno = ENOENT;
    return false;
  }
  target->assign(buffer.data(), static_cast<std::size_t>(length));
  return true;
}

}  // namespace

bool walkPath(const char* path, PathEnd* end) {
  if (path[0] == '\0') {
    errno = ENOENT;
    return false;
  }
  std::vector<std::string> pending;
  walkNext(path, &pending);
  UniqueFd folder = openStart(path);
  if (!folder) return false;
  int linksFollowed = 0;
  for (;;) {
    if (pending.empty()) {  // the path, or the last link's target, is "/" itself
      errno = EISDIR;
      return false;
    }
    const std::string name = pending.back();
    pending.pop_back();
    const bool last = pending.empty();
    // Opened as what it is, never through it: a link is looked at itself.
    UniqueFd entry(::openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!entry) {
      if (errno != ENOENT || !last) return false;
    } else if (::fstat(entry.get(), &info) != 0) {
      return false;
    }
    if (entry && S_ISLNK(info.st_mode)) {
      struct stat folderInfo {};
      if (::fstat(folder.get(), &folderInfo) != 0) return false;
      if (!mayFollow(folderInfo, info)) {
        errno = EACCES;
        return false;
      }
      if (++linksFollowed > kMostLinksFollowed) {
        errno = ELOOP;
        return false;
      }
      std::string target;
      if (!readLink(entry.get(), &target)) return false;
      walkNext(target, &pending);
      if (target[0] == '/' && !(folder = openStart(target))) return false;
      continue;
    }
    if (last) {
      end->folder = std::move(folder);
      end->name = name;
      end->exists = static_cast<bool>(entry);
      end->info = info;
      return true;
    }
    if (!S_ISDIR(info.st_mode)) {
      errno = ENOTDIR;
      return false;
    }
    folder = std::move(entry);
  }
}
