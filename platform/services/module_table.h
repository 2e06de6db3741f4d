// What the rest of the layer may ask of the module table: the hook chain
// holds a use of every module whose hook it keeps, and needs the file a
// module came from to let other processes load it too.
#pragma once

#ifndef PLATFORM_INTERNALS
#error "internal to the desktop layer: include its public calls from platform/include/platform"
#endif

#include <string>

#include "platform/handles.h"

// The canonical path of the file behind a loaded module, or "" when the
// handle is unknown.
std::string loadedModulePath(HMODULE module);

// Counts one more use of a loaded module; DosFreeModule takes it back.
// Returns false for an unknown handle.
bool retainModule(HMODULE module);
