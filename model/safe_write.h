// Replacing a file without ever losing the old one.
//
// The new contents go to a temporary file in the target's folder, which is
// renamed over the target only after every byte is written and flushed, so a
// full disk, a write error or a crash in the middle leaves the previous file
// whole and no half-written file behind.
#pragma once

#include <functional>

#include "model/object_file.h"

// Writes the file through `writeContents`, which gets the temporary file's
// descriptor and returns false when a write failed. Returns OBJ_OK,
// OBJ_OPEN_FAILED (the target is not a writable regular file, or its folder
// takes no new file) or OBJ_WRITE_FAILED; on failure errno is that of the
// call that failed and the target is untouched. A symbolic link is followed,
// so the link survives, but only one the kernel's protected_symlinks rule
// lets the user follow (see model/path_walk.h): another user's link in a
// sticky folder anyone may write, such as /tmp, is refused with EACCES, and
// more than kMostLinksFollowed links with ELOOP, both as OBJ_OPEN_FAILED.
// A replaced file keeps its permissions.
ObjectFileStatus replaceFileSafely(const char* fileName, const std::function<bool(int fd)>& writeContents);

// Writes the whole buffer, resuming after partial writes and interruptions.
bool writeAll(int fd, const char* data, std::size_t size);
