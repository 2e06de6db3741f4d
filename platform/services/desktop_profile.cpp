#include "platform/desktop_profile.h"
#include "platform/profile.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <string_view>

#include "platform/unique_fd.h"

namespace {

constexpr off_t kMaxProfile = 64 * 1024;

// The profile's content, read whole through the checked folder. Opened
// without following a link and without blocking, and checked on the
// descriptor before a byte is read: a FIFO in its place would otherwise
// hold the reader until someone writes.
bool readProfile(const ProfileFolder& folder, std::string* content) {
  const UniqueFd fd(
      openat(folder.fd.get(), folder.name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  if (!fd) return false;
  struct stat info {};
  if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() ||
      (info.st_mode & 077) != 0 || info.st_size > kMaxProfile)
    return false;
  content->resize(static_cast<std::size_t>(info.st_size));
  return read(fd.get(), content->data(), content->size()) == static_cast<ssize_t>(content->size());
}

// The value of "Password" in "[Lockup]", as written.
//   line    = key "=" value, CR LF or LF at the end
//   value   = hash | '"' "@ByteArray(" hash ")" '"' | "@ByteArray(" hash ")"
// The second form is what the profile layer (QSettings) writes for a value
// that holds "," or "="; a hash holds no character it would escape.
std::string_view passwordValue(std::string_view content) {
  bool inLockup = false;
  const std::string group = std::string("[") + kLockupGroup + "]";
  const std::string key = std::string(kLockupPasswordKey) + "=";
  while (!content.empty()) {
    std::size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    content = end == std::string_view::npos ? std::string_view() : content.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line.front() == '[') {
      inLockup = line == group;
    } else if (inLockup && line.substr(0, key.size()) == key) {
      std::string_view value = line.substr(key.size());
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      constexpr std::string_view kWrapped = "@ByteArray(";
      if (value.substr(0, kWrapped.size()) == kWrapped && !value.empty() && value.back() == ')')
        value = value.substr(kWrapped.size(), value.size() - kWrapped.size() - 1);
      return value;
    }
  }
  return {};
}

}  // namespace

std::string desktopProfilePath() {
  if (const char* chosen = getenv("PRAXOLIN_DESKTOP_PROFILE"); chosen != nullptr && chosen[0] != '\0') return chosen;
  const std::string folder = configFolder();
  return folder.empty() ? folder : folder + "/desktop.ini";
}

bool openProfileFolder(const std::string& path, ProfileFolder* folder, std::string* why) {
  const std::size_t slash = path.rfind('/');
  if (path.empty() || path[0] != '/' || slash + 1 == path.size()) {
    *why = "the desktop profile's place \"" + path + "\" is no absolute file name";
    return false;
  }
  const std::string folderPath = slash == 0 ? "/" : path.substr(0, slash);
  UniqueFd fd(open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat info {};
  if (!fd || fstat(fd.get(), &info) != 0) {
    *why = "cannot open the folder " + folderPath + ": " + std::strerror(errno);
    return false;
  }
  if (info.st_uid != geteuid() || (info.st_mode & 022) != 0) {
    *why = "the folder " + folderPath + " is not your own private folder (it must belong to you, and nobody else may write it)";
    return false;
  }
  folder->fd = std::move(fd);
  folder->name = path.substr(slash + 1);
  return true;
}

bool readLockupHash(std::string* hash) {
  ProfileFolder folder;
  std::string why;
  std::string content;
  if (!openProfileFolder(desktopProfilePath(), &folder, &why) || !readProfile(folder, &content)) return false;
  std::string value(passwordValue(content));
  // needs_rehash is -1 for anything but a well-formed hash and 1 for one of
  // another cost or kind.
  if (sodium_init() < 0 || value.size() >= crypto_pwhash_STRBYTES ||
      value.substr(0, std::strlen(crypto_pwhash_argon2id_STRPREFIX)) != crypto_pwhash_argon2id_STRPREFIX ||
      crypto_pwhash_str_needs_rehash(value.c_str(), kLockupHashOpsLimit, kLockupHashMemLimit) != 0)
    return false;
  *hash = value;
  return true;
}

bool isHashOfNothing(const std::string& hash) { return crypto_pwhash_str_verify(hash.c_str(), "", 0) == 0; }
