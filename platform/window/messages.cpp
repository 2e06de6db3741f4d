// Posting, sending and taking messages.
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>

#include "platform/hooks.h"
#include "services/debug_trace.h"
#include "platform/pmwin.h"
#include "window/window_table.h"

using namespace pmwin;

namespace {

ULONG messageTime() { return static_cast<ULONG>(QDateTime::currentMSecsSinceEpoch()); }

bool postTo(const std::shared_ptr<MessageQueue>& queue, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (!queue) return false;
  QMSG qmsg{hwnd, msg, mp1, mp2, messageTime(), {0, 0}, 0};
  {
    std::lock_guard lock(queue->mutex);
    if (!queue->alive) return false;
    queue->posted.push_back({qmsg, queue->nextSequence++});
  }
  queue->wake();
  return true;
}

bool matches(const QMSG& qmsg, HWND filter, ULONG first, ULONG last) {
  if (filter && qmsg.hwnd != filter) return false;
  if (first == 0 && last == 0) return true;
  if (first <= last) return qmsg.msg >= first && qmsg.msg <= last;
  // A reversed range selects everything outside it.
  return qmsg.msg >= first || qmsg.msg <= last;
}

enum class Take { Got, Empty };

// Takes the next message for the calling thread without waiting: first a
// posted one (skipping those addressed to windows destroyed since, and
// those an input hook swallows), then a WM_PAINT for an invalid window.
Take takeMessage(HAB hab, QMSG* out, HWND filter, ULONG first, ULONG last, ULONG options) {
  auto self = currentMailbox();
  serveSends();
  for (;;) {
    PostedMessage next{};
    bool found = false;
    {
      std::lock_guard lock(self->mutex);
      for (auto& entry : self->posted) {
        if (!matches(entry.qmsg, filter, first, last)) continue;
        next = entry;
        found = true;
        break;
      }
    }
    if (!found) break;
    // A message addressed to a window destroyed after the post is dropped,
    // and so is one that an input hook swallows, even when peeking.
    bool drop = next.qmsg.hwnd && !findWindow(next.qmsg.hwnd);
    if (!drop) drop = callInputHooks(hab, &next.qmsg, options & PM_REMOVE) != FALSE;
    if (drop || (options & PM_REMOVE)) {
      std::lock_guard lock(self->mutex);
      std::erase_if(self->posted, [&](const PostedMessage& entry) { return entry.sequence == next.sequence; });
    }
    if (drop) continue;
    *out = next.qmsg;
    return Take::Got;
  }
  if (matches(QMSG{0, WM_PAINT, nullptr, nullptr, 0, {0, 0}, 0}, 0, first, last)) {
    for (;;) {
      // The paint is handed out once; a window that does not validate
      // itself is not painted again until it is invalidated again.
      const HWND hwnd = self->nextInvalid(filter, (options & PM_REMOVE) != 0);
      if (!hwnd) break;
      if (!findWindow(hwnd)) {
        self->validate(hwnd);
        continue;
      }
      QMSG paint{hwnd, WM_PAINT, nullptr, nullptr, messageTime(), {0, 0}, 0};
      if (callInputHooks(hab, &paint, options & PM_REMOVE)) {
        // Swallowed, even when peeking: gone like a swallowed posted message.
        self->validate(hwnd);
        continue;
      }
      *out = paint;
      return Take::Got;
    }
  }
  return Take::Empty;
}

}  // namespace

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto record = findWindow(hwnd);
  if (record && postTo(record->queue, hwnd, msg, mp1, mp2)) return TRUE;
  PLATFORM_TRACE(kTraceMessages, "WinPostMsg(%#lx, %#x): %s", hwnd, msg,
                 record ? "the window's queue is gone" : "no such window");
  return FALSE;
}

BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (postTo(findQueue(hmq), NULLHANDLE, msg, mp1, mp2)) return TRUE;
  PLATFORM_TRACE(kTraceMessages, "WinPostQueueMsg(%#lx, %#x): no such queue", hmq, msg);
  return FALSE;
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  WindowRecord* record = peekWindow(hwnd);
  if (!record) {
    PLATFORM_TRACE(kTraceMessages, "WinSendMsg(%#lx, %#x): no such window", hwnd, msg);
    return nullptr;
  }
  // A send to a window of the calling thread is a plain call of its
  // procedure as just looked up: the editor sends two messages per line when
  // it fills its list, and a second lookup and a queued call for each would
  // cost more than the list box's own work.
  if (record->queue && record->queue->thread == std::this_thread::get_id())
    return runWindowProc(record->proc, hwnd, msg, mp1, mp2);
  auto queue = record->queue;
  // callWindowProc looks the window up again when the call runs: on the
  // owner's thread that may be much later, after the window was destroyed.
  return callOnQueue(queue, [=]() { return callWindowProc(hwnd, msg, mp1, mp2); });
}

MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG id, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinSendMsg(WinWindowFromID(hwndDlg, id), msg, mp1, mp2);
}

BOOL WinGetMsg(HAB hab, QMSG* qmsg, HWND filter, ULONG first, ULONG last) {
  if (!qmsg) return FALSE;
  auto self = currentMailbox();
  for (;;) {
    if (procDepth() == 0) deleteRetiredWidgets();
    if (takeMessage(hab, qmsg, filter, first, last, PM_REMOVE) == Take::Got) {
      return qmsg->msg == WM_QUIT ? FALSE : TRUE;
    }
    {
      std::lock_guard lock(self->mutex);
      if (!self->alive) {
        // No queue: nothing can ever arrive. Report a WM_QUIT so that the
        // caller's loop ends instead of waiting forever.
        *qmsg = QMSG{NULLHANDLE, WM_QUIT, nullptr, nullptr, messageTime(), {0, 0}, 0};
        return FALSE;
      }
    }
    if (self->gui) {
      // Runs user input, Qt timers and the posted event that announces sends
      // and posts from other threads; returns once something was handled.
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    } else {
      std::unique_lock lock(self->mutex);
      // Only what this call can take ends the wait: messages outside the
      // filter stay queued and must not make the loop poll.
      self->wakeup.wait(lock, [&] {
        if (!self->sends.empty() || !self->alive) return true;
        for (const auto& entry : self->posted) {
          if (matches(entry.qmsg, filter, first, last)) return true;
        }
        if (!matches(QMSG{0, WM_PAINT, nullptr, nullptr, 0, {0, 0}, 0}, 0, first, last)) return false;
        return self->hasInvalidLocked(filter);
      });
    }
  }
}

BOOL WinPeekMsg(HAB hab, QMSG* qmsg, HWND filter, ULONG first, ULONG last, ULONG options) {
  if (!qmsg) return FALSE;
  if (currentMailbox()->gui) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  return takeMessage(hab, qmsg, filter, first, last, options) == Take::Got ? TRUE : FALSE;
}

MRESULT WinDispatchMsg(HAB /*hab*/, const QMSG* qmsg) {
  if (!qmsg || !qmsg->hwnd) return nullptr;
  return callWindowProc(qmsg->hwnd, qmsg->msg, qmsg->mp1, qmsg->mp2);
}

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM /*mp1*/, MPARAM /*mp2*/) {
  switch (msg) {
    case WM_CLOSE:
      WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
      return nullptr;
    case WM_PAINT: {
      auto record = findWindow(hwnd);
      if (record && record->queue) record->queue->validate(hwnd);
      return nullptr;
    }
    default:
      return nullptr;
  }
}
