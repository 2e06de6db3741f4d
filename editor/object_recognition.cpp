#include "editor/object_recognition.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "model/object_file_columns.h"

namespace {

// Why a file could not be opened at all. The reader refuses anything but a
// regular file without an error of the system's, so the file is looked at
// again to tell a folder or a device from a name the system refused.
std::string openFailure(const char* fileName, int error) {
  struct stat entry {};
  if (::stat(fileName, &entry) == 0 && !S_ISREG(entry.st_mode))
    return S_ISDIR(entry.st_mode) ? std::strerror(EISDIR) : "not a regular file";
  return std::strerror(error);
}

}  // namespace

bool openEditableObject(const char* fileName, ObjectFileReader* file, WireObject* object, std::string* reason) {
  const ObjectFileStatus status = openObjectFile(fileName, file, object);
  const int error = errno;
  if (status == OBJ_SHORT_HEADER) {
    *reason = "shorter than the 36-byte header line";
    return false;
  }
  if (status != OBJ_OK) {
    *reason = openFailure(fileName, error);
    return false;
  }
  // The header line is read again from the same open file, so the file
  // checked is the file read.
  char line[OBJECT_HEADER_SIZE];
  const ssize_t got = ::pread(file->fd.get(), line, sizeof line, 0);
  if (got < 0) {
    *reason = std::strerror(errno);
  } else if (got != OBJECT_HEADER_SIZE || !objfile::hasHeaderShape(line) ||
             !objfile::headerFitsColumns(object->header)) {
    *reason = "not an object file";
  } else {
    return true;
  }
  file->fd.reset();
  return false;
}
