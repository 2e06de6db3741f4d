// Permission failures only show when the process is not root, and CI runs as
// root. runAsNobody runs a check in a forked child that has dropped to the
// unprivileged user 65534 (as `setpriv --reuid=65534` would), so the kernel
// applies file permissions to it. The child reports failures through its exit
// status; a GoogleTest assertion inside it is turned into a nonzero exit.
#pragma once

#include <functional>
#include <string>

// Runs `check` as user and group 65534 when the process is root, or directly
// otherwise. Returns an empty string on success, else a description of the
// failure (the child's message or how it ended).
std::string runAsNobody(const std::function<std::string()>& check);

// A folder under /tmp that user 65534 can enter and that is removed with all
// its contents when the object goes away.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};
