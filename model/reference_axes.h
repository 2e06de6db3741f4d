// Where the reference axes come from. A praxolin.dat in the current folder
// comes first, as it always has (a working folder may carry its own axes);
// otherwise the copy installed with the program is read, so the editor and
// the converter work when started from a menu or any other folder.
#pragma once

#include <string>

// The installed copy: in the data folder that the install puts beside the
// programs' folder, found from where the running program lies, so that an
// installed tree works wherever its prefix is. Empty when the program's own
// path cannot be read.
std::string installedAxesFile();

// "praxolin.dat" when the current folder holds one, else installedAxesFile()
// (which need not exist).
std::string referenceAxesFile();
