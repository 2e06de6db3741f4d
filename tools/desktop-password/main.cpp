// praxolin-desktop-password: sets the password that unlocks the desktop.
//
// Reads the new password twice from the terminal without showing it (or two
// lines from standard input when that is not a terminal) and stores a salted
// Argon2id hash of it, never the password, as the lockup password of the
// desktop profile. The profile is replaced whole (a new private file renamed
// over the old one) in a folder of the user's own (profile_writer.h). The
// entries are read without any buffer of the C library and kept in memory
// that is locked (never swapped out) and wiped at the end. Exit status 0
// when the password was set, 1 with a message when not; nothing is changed
// then. It takes no arguments but --help and --version, and a misused
// command line is status 2, as for GNU programs.
#include <sodium.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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

constexpr const char* kUsage =
    "Usage: praxolin-desktop-password [OPTION]\n"
    "Set the password that unlocks the desktop after a lockup.\n"
    "\n"
    "Asks for the new password twice without showing it (reads two lines when\n"
    "standard input is not a terminal) and stores a salted Argon2id hash of it\n"
    "in the desktop profile. The password has 1 to 15 characters.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n";

constexpr const char* kVersion =
    "praxolin-desktop-password (PRAXOLIN) " PRAXOLIN_VERSION "\n"
    "Copyright (C) 2026 The PRAXOLIN authors.\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// --help and --version answer and end the program; an unknown option or any
// operand is a misuse. "--" ends the options. As getopt does, every option is
// seen before an operand is refused.
enum class Request { SetPassword, Help, Version, Misuse };

Request misuse(const char* problem, const char* argument) {
  std::fprintf(stderr, "%s: %s '%s'. Try '%s --help' for more information.\n", kProgram, problem, argument,
               kProgram);
  return Request::Misuse;
}

Request readCommandLine(int argc, char** argv) {
  const char* operand = nullptr;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (optionsEnded || argument[0] != '-') {
      if (!operand) operand = argument;
    } else if (std::strcmp(argument, "--") == 0) {
      optionsEnded = true;
    } else if (std::strcmp(argument, "--help") == 0) {
      return Request::Help;
    } else if (std::strcmp(argument, "--version") == 0) {
      return Request::Version;
    } else {
      return misuse("unrecognized option", argument);
    }
  }
  if (operand) return misuse("extra operand", operand);
  return Request::SetPassword;
}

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
  switch (readCommandLine(argc, argv)) {
    case Request::Help:
      std::fputs(kUsage, stdout);
      return std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
    case Request::Version:
      std::fputs(kVersion, stdout);
      return std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
    case Request::Misuse:
      return 2;
    case Request::SetPassword:
      break;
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
