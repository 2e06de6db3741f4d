// The module's description, kept in a section of its own so that it can be
// read from the file without loading it:
//
//   readelf -p .tuvix.description libtuvix.so
#include "hooks/tuvix.h"

__attribute__((section(".tuvix.description"), used)) static const char kDescription[] = TUVIX_DESCRIPTION;
