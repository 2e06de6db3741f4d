#include "draw/both_cores.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// The helper thread and the one job it may hold.
struct Helper {
  enum class Job { None, Posted, Running, Done };

  std::atomic<bool> taken{false};  // set by the call whose part the helper may run
  std::mutex lock;                 // guards the fields below
  std::condition_variable changed;
  Job job = Job::None;
  void (*part)(void*, int) = nullptr;
  void* context = nullptr;

  Helper() {
    // Never joined: it waits for work until the process ends, and the
    // record stays allocated for it.
    std::thread([this] { serve(); }).detach();
  }

  void serve() {
    std::unique_lock held(lock);
    for (;;) {
      changed.wait(held, [this] { return job == Job::Posted; });
      job = Job::Running;
      // The part and its context stay as they are until it is done.
      held.unlock();
      part(context, 1);
      held.lock();
      job = Job::Done;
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
    h->job = Helper::Job::Posted;
  }
  h->changed.notify_all();
  part(context, 0);
  bool helperRuns = true;
  {
    std::unique_lock held(h->lock);
    // When other programs keep the second core busy, the helper may not
    // have started yet: this thread then takes the part back rather than
    // wait for it.
    if (h->job == Helper::Job::Posted) {
      h->job = Helper::Job::None;
      helperRuns = false;
    } else {
      h->changed.wait(held, [h] { return h->job == Helper::Job::Done; });
      h->job = Helper::Job::None;
    }
  }
  if (!helperRuns) part(context, 1);
  h->taken.store(false, std::memory_order_release);
}
