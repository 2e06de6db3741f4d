// Storing the lockup password's hash in the desktop profile.
#pragma once

#include <string>

// Sets `hash` as the lockup password in the profile at `profilePath`,
// keeping everything else the profile holds. Missing folders on the way
// are created private (0700); the profile's folder must be the user's own
// and writable by nobody else, and an existing profile a plain file of the
// user's own. The new profile is written to a new private file in that
// folder and renamed over the old one, all relative to the checked
// folder, so the profile is replaced whole or not at all and nothing
// another user put in its place is written through. Returns "" when the
// hash is stored, else what is wrong, for the user to read.
std::string storeLockupHash(const std::string& profilePath, const std::string& hash);
