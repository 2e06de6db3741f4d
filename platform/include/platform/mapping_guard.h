// Keeps a shared mapping of a state file from killing the process when the
// file is cut short under it.
//
// A page of a shared file mapping that lies past the end of the file raises
// SIGBUS when it is touched. The state files are the user's own, so only the
// user's own programs (or the user by hand) can truncate one, but a holder
// must survive that: the input hooks read the mapping for every message, and
// checking the file before every read would cost a system call each time.
// Instead, a fault inside a watched range gives the file its pages back
// (zeros, as a fresh area starts) and lets the access run again, so every
// holder goes on sharing the same file. Should that fail too (no space
// left), zero pages of the process's own take the range's place, and the
// owner of the mapping attaches anew at its next check (see
// userstate::stillWhole). Faults anywhere else go to the handler that was
// there before, or end the process as they would have.
//
// Header-only, like user_state.h; each module that includes it (the layer in
// the program, the hook library) keeps ranges and a handler of its own, and
// the handlers chain.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace mappingguard {

constexpr int kRanges = 4;

struct Range {
  std::atomic<std::uintptr_t> start{0};
  std::atomic<std::size_t> length{0};
  std::atomic<int> fd{-1};  // the mapped file
};

inline Range ranges[kRanges];
inline struct sigaction previous {};
inline std::atomic<bool> installed{false};

inline void onBusError(int signal, siginfo_t* info, void* context) {
  auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (Range& range : ranges) {
    std::uintptr_t start = range.start.load(std::memory_order_acquire);
    std::size_t length = range.length.load(std::memory_order_acquire);
    if (start == 0 || address < start || address - start >= length) continue;
    // fallocate and mmap are plain system calls, safe in a signal handler
    // in practice.
    int fd = range.fd.load(std::memory_order_acquire);
    if (fd >= 0 && fallocate(fd, 0, 0, static_cast<off_t>(length)) == 0) return;
    void* zeros = mmap(reinterpret_cast<void*>(start), length, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zeros != MAP_FAILED) return;
  }
  if ((previous.sa_flags & SA_SIGINFO) != 0) {
    previous.sa_sigaction(signal, info, context);
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal);
  } else {
    // Back to the default action; the access runs again on return and ends
    // the process as it would have without us.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigaction(SIGBUS, &fallback, nullptr);
  }
}

// Watches the mapping [start, start + length) of the file open as `fd`.
inline void watch(void* start, std::size_t length, int fd) {
  if (!installed.exchange(true)) {
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &previous);
  }
  for (Range& range : ranges) {
    std::uintptr_t expected = 0;
    if (range.start.load() != 0) continue;
    range.length.store(length, std::memory_order_release);
    range.fd.store(fd, std::memory_order_release);
    if (range.start.compare_exchange_strong(expected, reinterpret_cast<std::uintptr_t>(start))) return;
  }
}

// Stops watching the mapping that starts at `start`, before it is unmapped.
inline void unwatch(void* start) {
  for (Range& range : ranges) {
    std::uintptr_t expected = reinterpret_cast<std::uintptr_t>(start);
    if (range.start.compare_exchange_strong(expected, 0)) return;
  }
}

// Hands SIGBUS back to the handler that was there before, when ours is still
// the one installed. A module that is unloaded must call this, or a later
// fault would jump into code that is gone.
inline void uninstall() {
  if (!installed.exchange(false)) return;
  struct sigaction current {};
  sigaction(SIGBUS, nullptr, &current);
  if ((current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == onBusError) sigaction(SIGBUS, &previous, nullptr);
}

}  // namespace mappingguard
