// Which files the editor takes for objects. The format has no signature and
// the model's reader takes any 36 bytes for a header, so a text or a picture
// would read as lines of zeros, and a Save would then write object data over
// it. The editor opens a file as an object only when its first line has the
// header's shape and every setting it reads would be written back into its
// own columns, so that whatever it opens it can also save.
#pragma once

#include <string>

#include "model/object_file.h"

// Opens the file as openObjectFile does, for an editor that will read it on:
// true when it is an object, that is when the 36 bytes of its header line
// have the header's shape (digits, signs or blanks in the nine number
// fields, '_' after each of them and after the flag, 'Y' or 'N' as the
// flag, and CR LF at the end) and every setting read fits its columns when
// written back. Its header is then in `object` and `file` is ready for
// readObjectLines. Otherwise false, with the reason a person is shown in
// `reason`: the system's, "shorter than the 36-byte header line",
// or "not an object file".
bool openEditableObject(const char* fileName, ObjectFileReader* file, WireObject* object, std::string* reason);
