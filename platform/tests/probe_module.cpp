// A small loadable module for the module-loading tests: entries that answer
// fixed values, so a test can tell it called the right code, and a table of
// ordinals with a gap and a row naming an entry the module does not export.
#include "platform/dos.h"

extern "C" __attribute__((visibility("default"))) int probeAnswer() { return 4242; }
extern "C" __attribute__((visibility("default"))) int probeOther() { return 17; }

extern "C" __attribute__((visibility("default")))
const MODULEORDINAL moduleOrdinals[] = {{1, "probeAnswer"}, {2, "probeNotExported"}, {3, "probeOther"}, {0, nullptr}};
