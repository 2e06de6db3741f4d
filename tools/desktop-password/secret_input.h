// Reading a password without showing it.
#pragma once

#include <cstddef>

// Reads one line into `buffer` (without its newline, always terminated).
// From a terminal, `prompt` is shown and the typed characters are not; from
// anything else (a pipe, for scripts) the line is read as it comes. Returns
// the line's length; `size` when the line does not fit the buffer (the rest
// of it is read and dropped); -1 at the end of the input.
long readSecretLine(const char* prompt, char* buffer, std::size_t size);
