// Where recovery copies lie, and the few file operations on them that both
// the writer and the offer make. Internal to the editor's recovery files.
#pragma once

#include <string>

#include "editor/recovery_record.h"
#include "platform/unique_fd.h"

// Opens the recovery folder, making it and the folders above it (0700)
// when missing; refuses, with the reason in `why`, a folder that is not
// the user's own private one: another user's, open to others, or a link.
UniqueFd openRecoveryFolder(std::string* folder, std::string* why);

// The full path under which a document is recorded: its canonical path
// when it exists, else the name made absolute; "" for no name.
std::string documentPath(const char* fileName);

// The names of this process's files start with this: "praxolin-PID-START-".
std::string recoveryPrefix(pid_t pid, std::uint64_t started);

// Removes a record and every copy its process left beside it.
void removeRecoveryFiles(int folder, const std::string& recordName, const std::string& prefix);

// Removes what editors that are gone left half-written when they were
// killed: copies of an ended editor that no record names, and temporary
// files of a replacement (".lnz-save-...") older than any write takes.
// Everything else (the records and what they name, the files of editors at
// work) stays.
void removeLeftovers(int folder);
