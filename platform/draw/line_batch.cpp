#include "draw/line_batch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "draw/line_raster.h"

namespace {

// Lines are handed out in shares of this many, so that a thread that falls
// behind (the other core may be busy with another program) holds up the
// batch by one share at most: whoever is free takes the next one.
constexpr std::size_t kLinesPerShare = 1024;

// Below this a batch is drawn on the calling thread alone; waking the helper
// costs about as much as drawing a few hundred lines.
constexpr std::size_t kLinesWorthSharing = 4 * kLinesPerShare;

struct Batch {
  RasterTarget target;
  const POINTL* ends;
  std::size_t lines;
  std::uint32_t pixel;
  std::atomic<std::size_t> nextShare{0};
};

void drawShares(Batch& batch) {
  for (;;) {
    const std::size_t begin = batch.nextShare.fetch_add(1, std::memory_order_relaxed) * kLinesPerShare;
    if (begin >= batch.lines) return;
    const std::size_t end = std::min(batch.lines, begin + kLinesPerShare);
    const RasterTarget& t = batch.target;
    for (std::size_t i = begin; i < end; ++i) {
      rasterLine(t.bits, t.width, t.height, t.stride, batch.ends[2 * i], batch.ends[2 * i + 1], batch.pixel);
    }
  }
}

// One thread, started on first use and kept for the rest of the process,
// that draws shares of a batch beside the thread that offers it.
class Helper {
 public:
  Helper() : thread_([this] { run(); }) {
    // Never joined: the process may end (or a forked child exit) while the
    // helper waits, and it holds nothing that needs tidying.
    thread_.detach();
  }

  // Draws the whole batch, with the helper's help if it comes in time.
  void drawTogether(Batch& batch) {
    {
      const std::lock_guard lock(mutex_);
      offered_ = &batch;
    }
    wake_.notify_one();
    drawShares(batch);
    std::unique_lock lock(mutex_);
    if (offered_ == &batch) {
      // The helper never took it (it had no core to run on, or this is a
      // forked child without it), and every share is drawn: take it back.
      offered_ = nullptr;
      return;
    }
    // The helper is drawing its last share; the batch (on the caller's
    // stack) must outlive that.
    finished_.wait(lock, [this] { return !helping_; });
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return offered_ != nullptr; });
      Batch* batch = offered_;
      offered_ = nullptr;
      helping_ = true;
      lock.unlock();
      drawShares(*batch);
      lock.lock();
      helping_ = false;
      finished_.notify_one();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  Batch* offered_ = nullptr;  // offered and not yet taken by the helper
  bool helping_ = false;      // the helper is drawing shares of a batch
  std::thread thread_;
};

}  // namespace

void drawLineBatch(const RasterTarget& target, const POINTL* ends, std::size_t lines, std::uint32_t pixel) {
  Batch batch{target, ends, lines, pixel};
  if (lines < kLinesWorthSharing) {
    drawShares(batch);
    return;
  }
  // One batch at a time has the helper; a second painter meanwhile (another
  // thread's image) draws alone rather than wait for it.
  static std::mutex inUse;
  static Helper* helper = new Helper;  // never freed: see Helper()
  std::unique_lock own(inUse, std::try_to_lock);
  if (own) {
    helper->drawTogether(batch);
  } else {
    drawShares(batch);
  }
}
