// Finding where a path leads without being led astray by another user's link.
//
// The kernel follows a symbolic link that lies in a sticky folder anyone may
// write (/tmp) only when the link belongs to the follower or to the folder's
// owner (its protected_symlinks rule), so that nobody can plant a link there
// that sends another user's write to that user's own files. A program that
// resolves links itself, to write beside the file a link names, must apply
// the same rule, and must apply it whatever the machine's setting of it: the
// path is walked here one entry at a time, every link on the way (in the
// folders as in the last entry, each hop of a chain) is checked before it is
// followed, and the walk ends at an open descriptor of the last folder, so
// that what was checked is what the caller then writes in.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/unique_fd.h"

// The end of a walk: the folder the path leads into and the entry named in
// it, which is never a symbolic link.
struct PathEnd {
  UniqueFd folder;  // an O_PATH descriptor, for openat, renameat and the like
  std::string name;
  bool exists = false;
  struct stat info {};  // the entry's, when it exists
};

// The most links one walk follows, as many as the kernel follows in one path.
constexpr int kMostLinksFollowed = 40;

// Walks `path` (relative paths from the current folder). Returns false with
// errno set when it does not lead to a place for a file: EACCES for a link
// the rule above refuses (as the kernel reports it), ELOOP for more than
// kMostLinksFollowed links, ENOENT, ENOTDIR or EACCES for a folder on the
// way that is missing, is no folder or may not be searched, EISDIR for "/"
// alone. A last entry that does not exist is no failure: `exists` is false
// and a new file may be made by its name. A path that ends in "/", "." or
// ".." ends at a folder's entry "." or "..", which exists as a folder.
bool walkPath(const char* path, PathEnd* end);
