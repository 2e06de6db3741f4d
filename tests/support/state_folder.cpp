/*
 * Makes a temporary folder and names it in XDG_RUNTIME_DIR for this process and its later
 * children, then clears the variable before deleting the folder.
 */
#include "tests/support/state_folder.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

PrivateStateFolder::PrivateStateFolder() {
  char pattern[] = "/tmp/praxolin-state-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
}

PrivateStateFolder::~PrivateStateFolder() {
  unsetenv("XDG_RUNTIME_DIR");
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}
