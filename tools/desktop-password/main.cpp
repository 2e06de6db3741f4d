// praxolin-desktop-password: sets the password that unlocks the desktop.
//
// Reads the new password twice from the terminal without showing it (or two
// lines from standard input when that is not a terminal) and stores a salted
// Argon2id hash of it, never the password, as the lockup password of the
// desktop profile. The profile is replaced whole (a new private file renamed
// over the old one) in a folder of the user's own (profile_writer.h). The
// entries are read without any buffer of the C library and kept in memory
// that is locked (never swapped out) and wiped at the end. Exit status 0 when the password was set, 1 with a message when not;
// nothing is changed then.
#include <sodium.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/desktop_profile.h"
#include "tools/desktop-password/profile_writer.h"
#include "tools/desktop-password/secret_input.h"

namespace {

constexpr const char* kProgram = "praxolin-desktop-password";

int fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s; the password was not changed.\n", kProgram, message.c_str());
  return 1;
}

// Room for a line longer than any password we take, so that a long one is
// refused with its length rather than cut.
constexpr std::size_t kLineBytes = 256;

struct Secret {
  char text[kLineBytes] = {};
  long length = -1;
  Secret() {
    if (sodium_mlock(text, sizeof text) != 0)
      std::fprintf(stderr, "%s: warning: cannot keep the password out of swap: %s\n", kProgram, std::strerror(errno));
  }
  ~Secret() { sodium_munlock(text, sizeof text); }  // wipes it too
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: %s\n(reads the new desktop lockup password twice)\n", argv[0]);
    return 2;
  }
  if (sodium_init() < 0) return fail("the hashing library cannot start");
  std::string path = desktopProfilePath();
  if (path.empty()) return fail("no place for the desktop profile (HOME is not set)");

  Secret first, second;
  first.length = readSecretLine("New desktop password: ", first.text, sizeof first.text);
  if (first.length < 0) return fail("no password was given");
  second.length = readSecretLine("The same again: ", second.text, sizeof second.text);
  if (second.length < 0) return fail("the password was not given a second time");
  if (first.length != second.length || sodium_memcmp(first.text, second.text, sizeof first.text) != 0)
    return fail("the two entries differ");
  if (first.length == 0) return fail("an empty password would let anyone unlock the desktop");
  if (static_cast<std::size_t>(first.length) > kMaxLockupPassword)
    return fail("the password is longer than the screen saver can hand over (at most " +
                std::to_string(kMaxLockupPassword) + " characters)");

  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(hash, first.text, static_cast<unsigned long long>(first.length),
                            kLockupHashOpsLimit, kLockupHashMemLimit,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    return fail("not enough memory to hash it");

  if (std::string problem = storeLockupHash(path, hash); !problem.empty()) return fail(problem);
  std::printf("The desktop lockup password is set (in %s).\n", path.c_str());
  return 0;
}
