// Per-thread mailboxes and message queues: the machinery under WinPostMsg,
// WinSendMsg and WinGetMsg. It knows nothing of windows, like an event loop
// below a widget toolkit; anchor_blocks.cpp ties threads and queues to them.
#include "window/queues.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <algorithm>
#include <map>

namespace pmwin {
namespace {

// Registered queues and the GUI thread's mailbox. Allocated once and never
// freed, so that thread-exit code running late in the process still finds
// them.
struct Registry {
  std::mutex mutex;
  std::map<HMQ, std::weak_ptr<MessageQueue>> queues;
  std::shared_ptr<MessageQueue> gui;
  LHANDLE nextHandle = 0x100;
};

Registry& registry() {
  static Registry* instance = new Registry;
  return *instance;
}

// A posted Qt event addressed to this object makes the GUI thread's event
// processing return and serve its sends, wherever it runs: WinGetMsg, a
// modal loop, or a Qt dialog's own loop.
class Waker final : public QObject {
 public:
  bool event(QEvent* event) override {
    if (event->type() != QEvent::User) return QObject::event(event);
    if (auto gui = guiMailbox()) gui->qtWakePending.store(false);
    serveSends();
    return true;
  }
};

Waker* waker() {
  static Waker* instance = nullptr;
  if (!instance) instance = new Waker;  // created on the GUI thread by WinInitialize
  return instance;
}

// Per-thread state: the anchor block and the mailbox. The destructor runs
// when the thread ends and retires its queue, so that senders waiting on it
// get their 0 instead of waiting forever.
struct ThreadState {
  HAB hab = NULLHANDLE;
  std::shared_ptr<MessageQueue> mailbox;
  ~ThreadState() {
    if (mailbox) destroyQueue(mailbox);
  }
};

ThreadState& threadState() {
  thread_local ThreadState state;
  return state;
}

}  // namespace

LHANDLE newHandle() {
  std::lock_guard lock(registry().mutex);
  return registry().nextHandle++;
}

void destroyQueue(const std::shared_ptr<MessageQueue>& queue) {
  std::deque<std::shared_ptr<SendRequest>> orphans;
  {
    std::lock_guard lock(queue->mutex);
    queue->alive = false;
    queue->posted.clear();
    queue->clearInvalidLocked();
    orphans.swap(queue->sends);
  }
  for (auto& request : orphans) {
    {
      std::lock_guard lock(request->replyTo->mutex);
      request->result = nullptr;
      request->done = true;
    }
    request->replyTo->wakeup.notify_all();
  }
  std::lock_guard lock(registry().mutex);
  if (queue->handle) registry().queues.erase(queue->handle);
  queue->handle = NULLHANDLE;
}

void MessageQueue::wake() {
  wakeup.notify_all();
  if (gui && !qtWakePending.exchange(true) && QCoreApplication::instance()) {
    QCoreApplication::postEvent(waker(), new QEvent(QEvent::User));
  }
}

void MessageQueue::invalidate(HWND hwnd) {
  {
    std::lock_guard lock(mutex);
    if (std::find(invalid_.begin(), invalid_.end(), hwnd) == invalid_.end()) invalid_.push_back(hwnd);
  }
  wake();
}

void MessageQueue::validate(HWND hwnd) {
  std::lock_guard lock(mutex);
  std::erase(invalid_, hwnd);
}

HWND MessageQueue::nextInvalid(HWND filter, bool remove) {
  std::lock_guard lock(mutex);
  auto it = std::find_if(invalid_.begin(), invalid_.end(), [&](HWND hwnd) { return !filter || hwnd == filter; });
  if (it == invalid_.end()) return NULLHANDLE;
  const HWND hwnd = *it;
  if (remove) invalid_.erase(it);
  return hwnd;
}

bool MessageQueue::hasInvalidLocked(HWND filter) const {
  return std::any_of(invalid_.begin(), invalid_.end(), [&](HWND hwnd) { return !filter || hwnd == filter; });
}

std::shared_ptr<MessageQueue> currentMailbox() {
  auto& state = threadState();
  if (!state.mailbox) {
    state.mailbox = std::make_shared<MessageQueue>();
    state.mailbox->thread = std::this_thread::get_id();
  }
  return state.mailbox;
}

HAB currentAnchorBlock() { return threadState().hab; }

void setCurrentAnchorBlock(HAB hab) {
  threadState().hab = hab;
  if (hab) currentMailbox()->hab = hab;
}

void becomeGuiThread() {
  auto mailbox = currentMailbox();
  mailbox->gui = true;
  {
    std::lock_guard lock(registry().mutex);
    registry().gui = mailbox;
  }
  waker();
}

HMQ registerQueue() {
  auto mailbox = currentMailbox();
  {
    std::lock_guard lock(mailbox->mutex);
    if (mailbox->alive) return mailbox->handle;
    mailbox->alive = true;
  }
  HMQ hmq = newHandle();
  std::lock_guard lock(registry().mutex);
  mailbox->handle = hmq;
  registry().queues[hmq] = mailbox;
  return hmq;
}

std::shared_ptr<MessageQueue> guiMailbox() {
  std::lock_guard lock(registry().mutex);
  return registry().gui;
}

bool isGuiThread() {
  auto gui = guiMailbox();
  return gui && gui->thread == std::this_thread::get_id();
}

std::shared_ptr<MessageQueue> findQueue(HMQ hmq) {
  std::lock_guard lock(registry().mutex);
  auto it = registry().queues.find(hmq);
  return it == registry().queues.end() ? nullptr : it->second.lock();
}

int& procDepth() {
  // Apart from the thread's state: every call of a procedure counts here,
  // and a value without a destructor is reached without first checking
  // that it was made.
  thread_local int depth = 0;
  return depth;
}

void serveSends() {
  auto self = currentMailbox();
  for (;;) {
    std::shared_ptr<SendRequest> request;
    {
      std::lock_guard lock(self->mutex);
      if (self->sends.empty()) return;
      request = std::move(self->sends.front());
      self->sends.pop_front();
    }
    // The work runs without any lock held: it calls window procedures, which
    // may send, post or wait themselves.
    MRESULT result = request->work();
    {
      std::lock_guard lock(request->replyTo->mutex);
      request->result = result;
      request->done = true;
    }
    request->replyTo->wakeup.notify_all();
  }
}

MRESULT callOnQueue(const std::shared_ptr<MessageQueue>& target, std::function<MRESULT()> work) {
  if (!target) return nullptr;
  if (target->thread == std::this_thread::get_id()) return work();
  auto self = currentMailbox();
  auto request = std::make_shared<SendRequest>();
  request->work = std::move(work);
  request->replyTo = self;
  {
    std::lock_guard lock(target->mutex);
    if (!target->alive) return nullptr;
    target->sends.push_back(request);
  }
  target->wake();

  std::unique_lock lock(self->mutex);
  while (!request->done) {
    if (!self->sends.empty()) {
      // Serve sends addressed to this thread while waiting, so that two
      // threads sending to each other do not wait on each other forever.
      lock.unlock();
      serveSends();
      lock.lock();
      continue;
    }
    self->wakeup.wait(lock);
  }
  return request->result;
}

bool runOnGuiThread(const std::function<void()>& work) {
  if (isGuiThread()) {
    work();
    return true;
  }
  bool ran = false;
  callOnQueue(guiMailbox(), [&]() -> MRESULT {
    work();
    ran = true;
    return nullptr;
  });
  return ran;
}

}  // namespace pmwin
