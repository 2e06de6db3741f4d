// Some faults only show on a /dev/shm of a given state (full, or with names
// of other users in it), and /dev/shm is shared by everything on the
// machine. runWithPrivateDevShm runs a check in a forked child that has a
// mount namespace of its own (as `unshare -m` makes) with a fresh tmpfs of
// `bytes` bytes over /dev/shm: what the check and the programs it starts do
// there is seen by nobody else. Needs root; the child reports failures
// through its exit status, as runAsNobody does.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

struct PrivateDevShmRun {
  bool ran = false;     // false: no namespace could be made, see `failure`
  std::string failure;  // empty when the check passed
};

PrivateDevShmRun runWithPrivateDevShm(std::size_t bytes, const std::function<std::string()>& check);

// Fills the file system of /dev/shm until no byte is left, with one file
// of root's. Returns "" when it is full, else what went wrong.
std::string fillDevShm();
