// Whether a module file may be loaded into this process.
//
// Loading a module runs its code with all of the process's rights, so a
// module is loaded only from a file that nobody but the user and root could
// have put in place: the file and every folder above it belong to the user
// or root, and nobody else may write them. A folder that others may write
// but that has the sticky bit (/tmp) passes too, since there only the owner
// of an entry can rename or remove it, and the entry below it must itself
// belong to the user or root. Once a path passes, nobody else can swap what
// it names, so the module can then be loaded by that path.
//
// DosLoadModule applies this to every module it loads, and the hook chain to
// every module another process published.
#pragma once

#ifndef PLATFORM_INTERNALS
#error "internal to the desktop layer: include its public calls from platform/include/platform"
#endif

#include <string>

// The canonical path of `path` (no links, no "." or ".."), or "" when it
// does not resolve. Modules are compared and published by this path.
std::string canonicalPath(const std::string& path);

// The canonical path of `path` when it is a plain file that passes the rule
// above; "" otherwise.
std::string trustedModulePath(const std::string& path);
