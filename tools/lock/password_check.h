// The lockup password as praxolin-lock checks it: the hash in the desktop
// profile, read and vetted once when the lock starts, so that moving,
// editing or replacing the profile while the desktop is locked changes
// nothing until the next lock.
#pragma once

#include <sodium.h>

#include <cstddef>
#include <string>

struct LockupHash {
  char text[crypto_pwhash_STRBYTES];
};

// Reads the hash into *hash. False, with the reason in *why, when no usable
// one is set: no profile, one that is not the user's own private file, a
// hash of another cost than praxolin-desktop-password makes, or the hash of
// the empty password.
bool loadLockupHash(LockupHash* hash, std::string* why);

// Whether `password` (`length` bytes) is the password; the empty one never is.
bool isLockupPassword(const LockupHash& hash, const char* password, std::size_t length);
