/*
 * Puts a new lockup hash into the text of the desktop profile and leaves the other lines as they
 * were. storeLockupHash makes the folders, has the profile's folder opened, reads the old text
 * through that descriptor, edits it in memory, then writes a temporary file and renames it into
 * place. Each step returns its problem as text, and the first one that isn't empty ends the work
 * with the old profile still there.
 */
#include "tools/desktop-password/profile_writer.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/desktop_profile.h"
#include "platform/unique_fd.h"

namespace {

constexpr off_t kMaxProfile = 64 * 1024;

std::string makeFolders(const std::string& profilePath) {
  for (std::size_t slash = profilePath.find('/', 1); slash != std::string::npos;
       slash = profilePath.find('/', slash + 1)) {
    const std::string folder = profilePath.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
      return "cannot create the folder " + folder + ": " + std::strerror(errno);
  }
  return "";
}

// The profile's content as it is, "" when there is none yet.
std::string readExisting(const ProfileFolder& folder, const std::string& path, std::string* content) {
  // O_NOFOLLOW makes a link fail with ELOOP. O_NONBLOCK keeps a FIFO from holding up the open
  // until a writer comes, so the fstat check below gets to refuse it.
  const UniqueFd fd(
      openat(folder.fd.get(), folder.name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  if (!fd) {
    if (errno == ENOENT) return "";
    if (errno == ELOOP) return path + " is not a plain file of your own (a link?)";
    return path + ": " + std::strerror(errno);
  }
  struct stat info {};
  if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid())
    return path + " is not a plain file of your own (a link, a FIFO or someone else's file?)";
  if (info.st_size > kMaxProfile) return path + " is too large to be a desktop profile";
  content->resize(static_cast<std::size_t>(info.st_size));
  if (read(fd.get(), content->data(), content->size()) != static_cast<ssize_t>(content->size()))
    return "cannot read " + path;
  return "";
}

// `content` with the lockup password set to `hash`, in the form the
// profile layer writes (a hash holds commas, which it quotes).
std::string withHash(const std::string& content, const std::string& hash) {
  const std::string group = std::string("[") + kLockupGroup + "]";
  const std::string key = std::string(kLockupPasswordKey) + "=";
  const std::string line = key + "\"@ByteArray(" + hash + ")\"";
  std::string result;
  bool inLockup = false, sawGroup = false, done = false;
  std::size_t at = 0;
  while (at < content.size()) {
    std::size_t end = content.find('\n', at);
    end = end == std::string::npos ? content.size() : end + 1;
    std::string text = content.substr(at, end - at);
    at = end;
    std::string bare = text;
    while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) bare.pop_back();
    if (!bare.empty() && bare.front() == '[') {
      // The lockup group ends here without a password line, so the new one goes in before the next
      // group's header; any later and it would belong to that group.
      if (inLockup && !done) {
        result += line + "\n";
        done = true;
      }
      inLockup = bare == group;
      sawGroup = sawGroup || inLockup;
    } else if (inLockup && bare.compare(0, key.size(), key) == 0) {
      // The first password line is replaced where it stands and further ones are dropped, so
      // exactly one remains.
      if (!done) result += line + "\n";
      done = true;
      continue;
    }
    result += text;
    // A last line without its newline gets one, or whatever is appended below would run on from
    // it.
    if (text.back() != '\n') result += '\n';
  }
  // Either the lockup group was the last one, and the line just joins it, or there was none:
  // "[Other]\nKeep=1\n" gains a blank line, the group's header and the line.
  if (!done) {
    if (!sawGroup) result += (result.empty() ? "" : "\n") + group + "\n";
    result += line + "\n";
  }
  return result;
}

}  // namespace

std::string storeLockupHash(const std::string& profilePath, const std::string& hash) {
  if (std::string problem = makeFolders(profilePath); !problem.empty()) return problem;
  ProfileFolder folder;
  std::string problem;
  if (!openProfileFolder(profilePath, &folder, &problem)) return problem;
  std::string content;
  if (problem = readExisting(folder, profilePath, &content); !problem.empty()) return problem;
  const std::string updated = withHash(content, hash);

  unsigned char random[8];
  randombytes_buf(random, sizeof random);
  // Eight bytes give 16 hex digits, plus the terminating null.
  char randomText[17];
  sodium_bin2hex(randomText, sizeof randomText, random, sizeof random);
  const std::string temporary = "." + folder.name + "." + randomText;
  // O_EXCL refuses a name that already exists, so the hash goes only into a file created here,
  // with mode 0600 from the start.
  UniqueFd fd(openat(folder.fd.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return "cannot create a new profile beside " + profilePath + ": " + std::strerror(errno);
  // The data is synced before the rename, so that a crash can't leave the profile's name on a file
  // whose content never reached the disk.
  const bool written = write(fd.get(), updated.data(), updated.size()) == static_cast<ssize_t>(updated.size()) &&
                       fsync(fd.get()) == 0;
  // Closing the descriptor may change errno, so the write's error is kept first.
  const int writeError = errno;
  fd.reset();
  if (!written || renameat(folder.fd.get(), temporary.c_str(), folder.fd.get(), folder.name.c_str()) != 0) {
    const int error = written ? errno : writeError;
    unlinkat(folder.fd.get(), temporary.c_str(), 0);
    return "cannot write " + profilePath + ": " + std::strerror(error);
  }
  return "";
}
