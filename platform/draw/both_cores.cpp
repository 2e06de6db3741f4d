#include "platform/both_cores.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// The helper thread and the one job it may hold.
struct Helper {
  std::atomic<bool> taken{false};  // set by the call whose part the helper runs
  std::mutex lock;                 // guards the fields below
  std::condition_variable changed;
  void (*part)(void*, int) = nullptr;
  void* context = nullptr;
  bool done = false;

  Helper() {
    // Never joined: it waits for work until the process ends, and the
    // record stays allocated for it.
    std::thread([this] { serve(); }).detach();
  }

  void serve() {
    std::unique_lock held(lock);
    for (;;) {
      changed.wait(held, [this] { return part != nullptr; });
      // The part and its context stay as they are until it is done.
      held.unlock();
      part(context, 1);
      held.lock();
      part = nullptr;
      done = true;
      changed.notify_all();
    }
  }
};

Helper* current = nullptr;
std::once_flag forkHandler;

Helper* helper() {
  static std::mutex making;
  std::lock_guard guard(making);
  std::call_once(forkHandler, [] {
    // A child of fork has no helper thread: it makes its own when it needs
    // one, leaving the parent's record (whose locks may be held) alone.
    pthread_atfork(nullptr, nullptr, [] { current = nullptr; });
  });
  if (!current) current = new Helper;
  return current;
}

}  // namespace

void runOnBothCores(void (*part)(void* context, int half), void* context) {
  Helper* h = helper();
  // Taken by another call, which may be the one this is a part of (on
  // either thread).
  if (h->taken.exchange(true, std::memory_order_acquire)) {
    part(context, 0);
    part(context, 1);
    return;
  }
  {
    std::lock_guard held(h->lock);
    h->part = part;
    h->context = context;
    h->done = false;
  }
  h->changed.notify_all();
  part(context, 0);
  {
    std::unique_lock held(h->lock);
    h->changed.wait(held, [h] { return h->done; });
  }
  h->taken.store(false, std::memory_order_release);
}
