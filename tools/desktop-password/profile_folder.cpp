#include "tools/desktop-password/profile_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string prepareProfile(const std::string& profilePath) {
  // Each missing folder on the way, from the top down.
  for (std::size_t slash = profilePath.find('/', 1); slash != std::string::npos;
       slash = profilePath.find('/', slash + 1)) {
    std::string folder = profilePath.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
      return "cannot create the folder " + folder + ": " + std::strerror(errno);
  }
  struct stat info {};
  if (lstat(profilePath.c_str(), &info) != 0) return errno == ENOENT ? "" : profilePath + ": " + std::strerror(errno);
  if (!S_ISREG(info.st_mode) || info.st_uid != geteuid())
    return profilePath + " is not a plain file of your own (a link, a FIFO or someone else's file?)";
  // The desktop takes no password from a profile others can read, and the
  // profile layer keeps a file's mode when it replaces it.
  if ((info.st_mode & 0777) != 0600 && chmod(profilePath.c_str(), 0600) != 0)
    return "cannot make " + profilePath + " private: " + std::strerror(errno);
  return "";
}
