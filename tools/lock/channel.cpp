/*
 * Gathers bytes into one line across as many calls as it takes, then finds the password in it;
 * clearLine must run before the next line.
 */
#include "tools/lock/channel.h"

#include <sodium.h>

#include <cstring>

std::size_t feedLine(LineReader* reader, const char* bytes, std::size_t size, bool* complete) {
  *complete = false;
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] == '\n') {
      *complete = true;
      return i + 1;
    }
    // A full buffer still reads on to the newline, so the rest isn't taken for a new request.
    if (reader->length == sizeof reader->line) {
      reader->overlong = true;
    } else {
      reader->line[reader->length++] = bytes[i];
    }
  }
  return size;
}

void clearLine(LineReader* reader) {
  sodium_memzero(reader->line, sizeof reader->line);
  reader->length = 0;
  reader->overlong = false;
}

// The password points into the reader's line, without a terminating null, and lasts only until
// clearLine.
bool unlockPassword(const LineReader& reader, const char** password, std::size_t* length) {
  constexpr std::size_t kVerb = sizeof kUnlockVerb - 1;
  if (reader.overlong || reader.length <= kVerb || std::memcmp(reader.line, kUnlockVerb, kVerb) != 0) return false;
  *password = reader.line + kVerb;
  *length = reader.length - kVerb;
  return true;
}
