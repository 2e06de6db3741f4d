#include "tools/desktop-password/secret_input.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

struct termios savedTerminal;

// An interrupt while echo is off would leave the terminal silent for the
// next program; put it back first.
void restoreAndEnd(int signal) {
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
  _exit(128 + signal);
}

// Reads straight from the descriptor, a byte at a time, with no stdio
// buffer in between: the secret's only copy is the caller's buffer.
long readLine(char* buffer, std::size_t size) {
  std::size_t length = 0;
  bool overlong = false, any = false;
  for (;;) {
    char c = 0;
    const ssize_t got = read(STDIN_FILENO, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    any = true;
    if (c == '\n') break;
    if (length + 1 < size) {
      buffer[length++] = c;
    } else {
      overlong = true;
    }
    c = 0;
  }
  buffer[length] = '\0';
  if (!any) return -1;
  return overlong ? static_cast<long>(size) : static_cast<long>(length);
}

}  // namespace

long readSecretLine(const char* prompt, char* buffer, std::size_t size) {
  if (!isatty(STDIN_FILENO)) return readLine(buffer, size);
  std::fputs(prompt, stderr);
  std::fflush(stderr);
  if (tcgetattr(STDIN_FILENO, &savedTerminal) != 0) return -1;
  struct sigaction restore {}, previousInt {}, previousTerm {};
  restore.sa_handler = restoreAndEnd;
  sigaction(SIGINT, &restore, &previousInt);
  sigaction(SIGTERM, &restore, &previousTerm);
  struct termios silent = savedTerminal;
  silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  silent.c_lflag |= ECHONL;
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
  long length = readLine(buffer, size);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
  sigaction(SIGINT, &previousInt, nullptr);
  sigaction(SIGTERM, &previousTerm, nullptr);
  return length;
}
