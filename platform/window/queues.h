// Thread states and message queues: the machinery under WinPostMsg,
// WinSendMsg and WinGetMsg. Internal to the window layer.
//
// Every thread that touches the layer has a mailbox: the queue that
// WinCreateMsgQueue registers, and also where replies to the thread's own
// cross-thread sends arrive, so one wait serves both. A sent message from
// another thread travels as a SendRequest: the sender appends it to the
// target's mailbox and waits on its own; the target runs it (from WinGetMsg,
// a modal loop or, on the GUI thread, any Qt event processing) and hands the
// result back. When the target's queue goes away, its pending requests are
// answered with 0, so a sender never waits for a thread that has ended.
#pragma once

#ifndef PLATFORM_INTERNALS
#error "internal to the desktop layer: include its public calls from platform/include/platform"
#endif

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/handles.h"

namespace pmwin {

struct MessageQueue;

struct SendRequest {
  std::function<MRESULT()> work;
  std::shared_ptr<MessageQueue> replyTo;
  MRESULT result = nullptr;
  bool done = false;  // guarded by replyTo->mutex
};

// A posted message and its place in the queue's order.
struct PostedMessage {
  QMSG qmsg;
  std::uint64_t sequence;
};

struct MessageQueue {
  HMQ handle = NULLHANDLE;  // nonzero while registered by WinCreateMsgQueue
  HAB hab = NULLHANDLE;
  std::thread::id thread;
  bool gui = false;

  std::mutex mutex;
  std::condition_variable wakeup;
  bool alive = false;                              // accepts posts and sends
  std::deque<PostedMessage> posted;                // guarded by mutex
  std::uint64_t nextSequence = 0;                  // guarded by mutex
  std::deque<std::shared_ptr<SendRequest>> sends;  // guarded by mutex
  std::atomic<bool> qtWakePending{false};

  // Wakes the owning thread from WinGetMsg's wait. Call without the mutex.
  void wake();

  // The windows of the thread that wait for a WM_PAINT. These take the
  // mutex themselves; invalidate wakes the owner.
  void invalidate(HWND hwnd);
  void validate(HWND hwnd);
  // The first invalid window that passes `filter` (NULLHANDLE: any), or
  // NULLHANDLE; taken off the list when `remove` is set.
  HWND nextInvalid(HWND filter, bool remove);
  // As nextInvalid without removing, for a caller that holds the mutex.
  bool hasInvalidLocked(HWND filter) const;
  // Forgets every invalid window; the caller holds the mutex.
  void clearInvalidLocked() { invalid_.clear(); }

 private:
  std::vector<HWND> invalid_;  // guarded by mutex
};

// The calling thread's mailbox, created on first use.
std::shared_ptr<MessageQueue> currentMailbox();
// The calling thread's anchor block: NULLHANDLE before WinInitialize and
// after WinTerminate.
HAB currentAnchorBlock();
void setCurrentAnchorBlock(HAB hab);
// A new anchor block or queue handle; handles are never reused.
LHANDLE newHandle();
// Makes the calling thread, which runs Qt's event loop, the GUI thread.
void becomeGuiThread();
// Registers the calling thread's mailbox as its queue, which then accepts
// posts and sends, and returns the queue's handle (the same one again when
// it is registered already).
HMQ registerQueue();
// Answers every waiting send with 0, drops what is queued and stops
// accepting posts and sends.
void destroyQueue(const std::shared_ptr<MessageQueue>& queue);
// The GUI thread's mailbox, or null before the first WinInitialize.
std::shared_ptr<MessageQueue> guiMailbox();
bool isGuiThread();
// The queue registered as `hmq`, or null.
std::shared_ptr<MessageQueue> findQueue(HMQ hmq);

// Runs `work` on the target queue's thread and returns its result: directly
// when that is the calling thread, otherwise as a SendRequest, serving the
// calling thread's own incoming sends while it waits. Returns 0 without
// running `work` when the target is null, not alive or goes away first.
MRESULT callOnQueue(const std::shared_ptr<MessageQueue>& target, std::function<MRESULT()> work);
// Runs `work` on the GUI thread; false when it could not be run there.
bool runOnGuiThread(const std::function<void()>& work);

// A call that makes or touches widgets, made from another thread, is
// carried out on the GUI thread, where widgets live, and its result handed
// back: `call` returns it, `failed` stands in when the call could not run.
template <typename Result, typename Call>
Result callOnGuiThread(Result failed, const Call& call) {
  Result result = failed;
  runOnGuiThread([&] { result = call(); });
  return result;
}

// Runs the sends waiting in the calling thread's mailbox.
void serveSends();

// Number of window procedures running on this thread; widgets of destroyed
// windows are deleted only when it is zero, so that no Qt handler is left
// running on a deleted widget.
int& procDepth();

}  // namespace pmwin
