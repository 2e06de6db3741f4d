// The private channel between praxolin-lock and the program that started
// it: a stream socket inherited at start, one line per message.
//
//   lock -> starter   "locked 0x<window>"  the lock is up; the window is the
//                                          one that screen savers draw in
//                     "cannot <why>"       the lock could not be taken; the
//                                          program ends with nothing left
//                     "unlocked"           the password sent was right; the
//                                          lock is gone (unlocked at the
//                                          prompt, the channel just ends)
//                     "refused"            wrong (after the delay), or not
//                                          understood
//   starter -> lock   "unlock <password>"  everything after the one space,
//                                          to the newline, is the password
//
// The request is read into one fixed buffer that the lock program keeps
// locked in memory and wipes after each request, as it does the prompt.
#pragma once

#include <cstddef>

// The longest password a request may carry.
constexpr std::size_t kRequestPasswordBytes = 256;
constexpr const char kUnlockVerb[] = "unlock ";

struct LineReader {
  char line[sizeof kUnlockVerb - 1 + kRequestPasswordBytes];
  std::size_t length;
  bool overlong;  // the line went on past the buffer; its rest was dropped
};

// Takes `size` bytes of `bytes` into the reader until a line is complete.
// Returns how many were taken; *complete tells whether `line` now holds a
// whole line (without its newline). The bytes not taken belong to the next.
std::size_t feedLine(LineReader* reader, const char* bytes, std::size_t size, bool* complete);

// Wipes the line and starts the next.
void clearLine(LineReader* reader);

// The password of a complete "unlock" line, or false when the line is
// anything else (overlong, another verb, no password).
bool unlockPassword(const LineReader& reader, const char** password, std::size_t* length);
