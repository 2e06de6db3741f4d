// The layer and the hook library keep the user's shared state in files of
// the user's state folder, $XDG_RUNTIME_DIR when that is private. A test
// gives its process (and the peers it starts, which inherit the variable) a
// state folder of its own, so that tests running side by side, and the
// user's real desktop, never see each other's state.
#pragma once

#include <string>

class PrivateStateFolder {
 public:
  // Creates a fresh 0700 folder and points XDG_RUNTIME_DIR at it.
  PrivateStateFolder();
  // Removes the folder with everything in it, and the variable.
  ~PrivateStateFolder();
  PrivateStateFolder(const PrivateStateFolder&) = delete;
  PrivateStateFolder& operator=(const PrivateStateFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};
