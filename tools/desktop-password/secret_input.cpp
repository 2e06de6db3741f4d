#include "tools/desktop-password/secret_input.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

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

long readLine(char* buffer, std::size_t size) {
  if (std::fgets(buffer, static_cast<int>(size), stdin) == nullptr) return -1;
  std::size_t length = std::strlen(buffer);
  if (length > 0 && buffer[length - 1] == '\n') {
    buffer[--length] = '\0';
    return static_cast<long>(length);
  }
  // No newline: the line goes on beyond the buffer, unless the input ended.
  if (std::feof(stdin)) return static_cast<long>(length);
  for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
  }
  return static_cast<long>(size);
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
