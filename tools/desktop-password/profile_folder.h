// Making a place for the desktop profile that only its user can see into.
#pragma once

#include <string>

// Makes sure the folder that is to hold `profilePath` exists, creating
// missing folders with mode 0700, and that the file, if it is there, is a
// plain file of the user's own with mode 0600. Returns "" when all is well,
// else what is wrong, for the user to read.
std::string prepareProfile(const std::string& profilePath);
