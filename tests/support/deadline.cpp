/*
 * Bounds a read and a wait for a child by one fixed point in time, so that retries after an
 * interruption do not lengthen the wait.
 */
#include "tests/support/deadline.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace {
// A passed deadline must give 0, since poll takes a negative timeout as no limit. Part
// milliseconds are cut off: 2.7 ms left gives 2.
int millisecondsLeft(Deadline deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}
}  // namespace

ssize_t readBefore(int fd, void* buffer, std::size_t size, Deadline deadline) {
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    int ready = poll(&p, 1, millisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return -1;
    if (ready == 0) {
      errno = ETIMEDOUT;
      return -1;
    }
    ssize_t n = read(fd, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

bool waitBefore(pid_t pid, int* status, Deadline deadline) {
  // No pollable handle for a child here, so poll its state; 5 ms steps keep a
  // quick peer quick without spinning.
  for (;;) {
    pid_t done = waitpid(pid, status, WNOHANG);
    if (done == pid) return true;
    if (done < 0 && errno != EINTR) return false;
    // Looked at after waitpid, so a child that has already ended is reaped even when the deadline
    // has passed.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}
