// The desktop profile: the user's settings of the desktop itself, of which
// there is one, the lockup password.
//
// It is the file
//
//   $PRAXOLIN_DESKTOP_PROFILE, or else
//   $XDG_CONFIG_HOME/praxolin/desktop.ini, or else
//   $HOME/.config/praxolin/desktop.ini
//
// and must be a plain file that belongs to the user and that nobody else may
// read or write, in a folder that belongs to the user and that nobody else
// may write; anything else holds no password. The password itself is
// never stored: the key "Password" in the group "[Lockup]" holds a salted,
// slow hash of it (Argon2id, in libsodium's crypto_pwhash_str form), as
// praxolin-desktop-password writes it through PrfWriteProfileData
// (Password="@ByteArray($argon2id$...)") or as a person writes it by hand
// (Password=$argon2id$...); both read the same.
#pragma once

#include <sodium.h>

#include <cstddef>
#include <string>

#include "platform/unique_fd.h"

// The longest lockup password, in bytes: what the screen saver's hook
// library can hand over to WinUnlockSystem (15 characters and the end).
constexpr std::size_t kMaxLockupPassword = 15;

// The cost of the hash, as praxolin-desktop-password makes it. A hash of
// any other cost is refused: checking a password must neither take minutes
// nor need more memory than the machine has, whoever wrote the file.
constexpr unsigned long long kLockupHashOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr std::size_t kLockupHashMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

// The profile's group and key of the password hash.
constexpr const char* kLockupGroup = "Lockup";
constexpr const char* kLockupPasswordKey = "Password";

// The desktop profile's path, or "" when neither variable names a place.
std::string desktopProfilePath();

// The folder that holds the profile, open, and the profile's name in it.
// The profile is only ever read and replaced relative to this descriptor,
// so nothing can swap the folder underneath between the check and the use.
struct ProfileFolder {
  UniqueFd fd;  // O_PATH
  std::string name;
};

// Opens the folder of the profile at `path` when it belongs to the user and
// nobody else may write it: otherwise another user could put a link or a
// file of their choosing in the profile's place, or take it away. False,
// with the reason in *why, when it is not so.
bool openProfileFolder(const std::string& path, ProfileFolder* folder, std::string* why);

// Reads the password hash from the desktop profile into *hash. False when
// the profile is missing, not a plain file (a FIFO is never waited on), not
// the user's own or open to others, or holds no well-formed Argon2id hash of
// the cost above.
bool readLockupHash(std::string* hash);

// Whether `hash` is the hash of the empty password.
bool isHashOfNothing(const std::string& hash);
