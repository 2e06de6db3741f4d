// Which objects the screen saver shows, and reading them.
#pragma once

#include <string>
#include <vector>

#include "model/wire_object.h"

// The *.lnz files of a folder, in name order; none when it cannot be read.
std::vector<std::string> objectFilesIn(const std::string& folder);

// Where the objects come from when none are named:
// $XDG_DATA_HOME/praxolin/objects (~/.local/share/... by default) when it
// holds any, else the examples installed beside the program.
std::string defaultObjectFolder();

// Reads an object file, centred on its box. False, with the reason a person
// is shown, when the file cannot be read or is not an object: its first line
// must have the header's shape (digits, signs or blanks in the number
// fields, '_' after each field, 'Y' or 'N' as the flag, CR LF at the end).
bool readSaverObject(const std::string& fileName, WireObject* object, std::string* reason);
