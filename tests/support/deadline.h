// Waits on another process never block for ever: a peer that hangs (on a lock
// that was never released, say) must fail its test at once with what it was
// waited for, not run into CTest's timeout with nothing said. These calls give
// up at a deadline a few seconds away, generous enough for sanitizer builds on
// a loaded machine.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>

using Deadline = std::chrono::steady_clock::time_point;

// How long a test waits for one answer or one exit of another process.
constexpr std::chrono::seconds kPeerPatience{10};

inline Deadline deadlineFromNow() { return std::chrono::steady_clock::now() + kPeerPatience; }

// read(2) that waits for data no later than `deadline`. Returns the byte
// count, 0 at end of file, or -1 on error or when the deadline passed
// (errno is then ETIMEDOUT).
ssize_t readBefore(int fd, void* buffer, std::size_t size, Deadline deadline);

// waitpid(2) for `pid` that gives up at `deadline`. Returns true and sets
// `status` when the process ended in time.
bool waitBefore(pid_t pid, int* status, Deadline deadline);
