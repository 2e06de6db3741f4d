// Where the layer finds the programs of our own that it starts
// (praxolin-lock, and whatever DosExecPgm is asked for): beside the running
// program, then in the installed programs' folder. Never on PATH or in the
// current folder, where anyone who can put a file there could choose what
// runs. Internal to the layer.
#pragma once

#ifndef PLATFORM_INTERNALS
#error "internal to the desktop layer: include its public calls from platform/include/platform"
#endif

#include <string>

// The path of the executable file `name` in the first of the two folders
// that holds one, or "" when neither does.
std::string ownProgramPath(const char* name);

// The installed programs' folder, for messages that say where a program
// was looked for.
const char* installedProgramFolder();
