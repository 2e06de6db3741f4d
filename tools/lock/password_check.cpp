/*
 * Copies the profile's password hash into a fixed record once, then checks typed passwords against
 * that copy with libsodium.
 */
#include "tools/lock/password_check.h"

#include <cstring>

#include "platform/desktop_profile.h"

bool loadLockupHash(LockupHash* hash, std::string* why) {
  std::string text;
  if (!readLockupHash(&text)) {
    const std::string path = desktopProfilePath();
    ProfileFolder folder;
    if (!openProfileFolder(path, &folder, why))
      *why = "no usable lockup password: " + *why;
    else
      *why = "no usable lockup password is set in " + path + " (set one with praxolin-desktop-password)";
    return false;
  }
  if (isHashOfNothing(text)) {
    *why = "the lockup password is the empty one, which would let anyone unlock";
    return false;
  }
  // The zero fill ends a shorter hash with a NUL, which crypto_pwhash_str_verify needs to find its
  // end.
  std::memset(hash->text, 0, sizeof hash->text);
  std::memcpy(hash->text, text.data(), text.size());
  return true;
}

bool isLockupPassword(const LockupHash& hash, const char* password, std::size_t length) {
  // An empty password is refused before the slow hash runs.
  return length > 0 && crypto_pwhash_str_verify(hash.text, password, length) == 0;
}
