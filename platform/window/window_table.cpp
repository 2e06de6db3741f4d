#include "window/window_table.h"

#include <atomic>
#include <map>
#include <mutex>

#include "services/debug_trace.h"

namespace pmwin {
namespace {

constexpr HWND kFirstWindow = 0x10000;

struct Table {
  std::mutex mutex;
  std::map<HWND, std::shared_ptr<WindowRecord>> windows;  // ordered: creation order
  // The same records by handle - kFirstWindow, null once destroyed: every
  // message looks its window up, and handles are never used twice, so a
  // slot per handle ever given finds one without a search.
  std::vector<std::shared_ptr<WindowRecord>> byHandle;
  // Windows destroyed so far: a record a thread found stays the record of
  // its handle until this changes.
  std::atomic<std::uint64_t> removals{0};
  std::vector<QPointer<QWidget>> retired;
};

Table& table() {
  static Table* instance = new Table;
  return *instance;
}

// The handle a widget was made for, kept as a dynamic property so that Qt
// event handlers can find their window without holding a record.
constexpr const char* kHandleProperty = "pmwinHandle";

}  // namespace

HWND createWindow(const WindowSpec& fields) {
  auto record = std::make_shared<WindowRecord>();
  record->id = fields.id;
  record->parent = fields.parent;
  record->owner = fields.owner;
  record->style = fields.style;
  record->kind = fields.kind;
  record->proc = fields.proc ? fields.proc : WinDefWindowProc;
  record->queue = currentMailbox();
  record->widget = fields.widget;
  std::lock_guard lock(table().mutex);
  record->hwnd = kFirstWindow + table().byHandle.size();
  table().windows[record->hwnd] = record;
  table().byHandle.push_back(record);
  if (record->widget) record->widget->setProperty(kHandleProperty, QVariant::fromValue<qulonglong>(record->hwnd));
  return record->hwnd;
}

namespace {

// Messages come in runs to one window (a list being filled gets two per
// line, each looked up by the send and by the list's procedure), so each
// thread keeps the last record it found and takes it again without the
// table's lock while no window has been destroyed since. Returns the
// thread's kept record, null when there is no such window.
struct Recent {
  HWND hwnd = NULLHANDLE;
  std::uint64_t removals = 0;
  std::shared_ptr<WindowRecord> record;
};

// Out of line, so that the kept record is returned without saving the
// registers that finding another one needs.
[[gnu::noinline]] const std::shared_ptr<WindowRecord>& lookUpInTable(HWND hwnd, Recent& recent) {
  std::lock_guard lock(table().mutex);
  const auto& byHandle = table().byHandle;
  const bool known = hwnd >= kFirstWindow && hwnd - kFirstWindow < byHandle.size();
  recent = {hwnd, table().removals.load(std::memory_order_relaxed),
            known ? byHandle[hwnd - kFirstWindow] : nullptr};
  return recent.record;
}

const std::shared_ptr<WindowRecord>& lookUp(HWND hwnd) {
  thread_local Recent recent;
  if (recent.record && recent.hwnd == hwnd &&
      recent.removals == table().removals.load(std::memory_order_acquire))
    return recent.record;
  return lookUpInTable(hwnd, recent);
}

}  // namespace

std::shared_ptr<WindowRecord> findWindow(HWND hwnd) { return lookUp(hwnd); }

WindowRecord* peekWindow(HWND hwnd) { return lookUp(hwnd).get(); }

std::vector<HWND> childrenOf(HWND parent) {
  std::vector<HWND> result;
  std::lock_guard lock(table().mutex);
  for (auto& [hwnd, record] : table().windows) {
    if (record->parent == parent) result.push_back(hwnd);
  }
  return result;
}

std::vector<HWND> windowsOfQueue(const MessageQueue* queue) {
  std::vector<HWND> result;
  std::lock_guard lock(table().mutex);
  for (auto& [hwnd, record] : table().windows) {
    if (record->queue.get() == queue) result.push_back(hwnd);
  }
  return result;
}

void removeWindow(HWND hwnd) {
  std::shared_ptr<WindowRecord> record;
  {
    std::lock_guard lock(table().mutex);
    auto it = table().windows.find(hwnd);
    if (it == table().windows.end()) return;
    record = it->second;
    table().windows.erase(it);
    table().byHandle[hwnd - kFirstWindow].reset();
    table().removals.fetch_add(1, std::memory_order_release);
  }
  record->destroyed = true;
  if (record->widget) record->widget->setProperty(kHandleProperty, QVariant());
}

HWND windowFromWidget(const QWidget* widget) {
  for (; widget; widget = widget->parentWidget()) {
    QVariant handle = widget->property(kHandleProperty);
    if (handle.isValid()) return static_cast<HWND>(handle.toULongLong());
  }
  return NULLHANDLE;
}

MRESULT callWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto record = findWindow(hwnd);
  if (!record) return nullptr;
  PFNWP proc = record->proc;
  record.reset();  // the procedure may destroy the window; hold nothing of it
  return runWindowProc(proc, hwnd, msg, mp1, mp2);
}

MRESULT runWindowProc(PFNWP proc, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (!proc) return nullptr;
  ++procDepth();
  MRESULT result = proc(hwnd, msg, mp1, mp2);
  --procDepth();
  return result;
}

void retireWidget(QWidget* widget) {
  if (!widget) return;
  widget->hide();
  std::lock_guard lock(table().mutex);
  table().retired.emplace_back(widget);
}

void deleteRetiredWidgets() {
  // Widgets belong to the GUI thread, and procDepth counts that thread's
  // procedures only: another thread's loop leaves them alone.
  if (!isGuiThread()) return;
  std::vector<QPointer<QWidget>> retired;
  {
    std::lock_guard lock(table().mutex);
    retired.swap(table().retired);
  }
  // A child retired together with its frame is deleted by the frame; the
  // QPointer then reads null.
  for (auto& widget : retired) delete widget.data();
}

HWND createFrameFromWidget(QWidget* widget, PFNWP proc, HWND owner, USHORT id) {
  return createWindow(
      {.id = id, .parent = HWND_DESKTOP, .owner = owner, .kind = WindowKind::Frame, .proc = proc, .widget = widget});
}

HWND createObjectWindow(PFNWP proc, USHORT id) { return createWindow({.id = id, .proc = proc}); }

}  // namespace pmwin

using namespace pmwin;

HWND WinWindowFromID(HWND parent, ULONG id) {
  std::lock_guard lock(table().mutex);
  for (auto& [hwnd, record] : table().windows) {
    if (record->parent == parent && record->id == id) return hwnd;
  }
  return NULLHANDLE;
}

PFNWP WinSubclassWindow(HWND hwnd, PFNWP newProc) {
  auto record = findWindow(hwnd);
  if (!record || !newProc) {
    PLATFORM_TRACE(kTraceWindows, "WinSubclassWindow(%#lx): %s", hwnd,
                   record ? "no procedure given" : "no such window");
    return nullptr;
  }
  std::lock_guard lock(table().mutex);
  PFNWP old = record->proc;
  record->proc = newProc;
  return old;
}

BOOL WinIsWindow(HAB /*hab*/, HWND hwnd) { return findWindow(hwnd) ? TRUE : FALSE; }

HWND WinQueryWindow(HWND hwnd, LONG relation) {
  auto record = findWindow(hwnd);
  if (!record) return NULLHANDLE;
  if (relation == QW_PARENT) return record->parent;
  if (relation == QW_OWNER) return record->owner;
  return NULLHANDLE;
}

namespace {

// WM_DESTROY goes to the window first and then down to its descendants;
// the records are dropped afterwards, children first, so that every
// procedure can still reach its children while it handles WM_DESTROY.
void sendDestroy(HWND hwnd, std::vector<HWND>& order) {
  WinSendMsg(hwnd, WM_DESTROY, nullptr, nullptr);
  order.push_back(hwnd);
  for (HWND child : childrenOf(hwnd)) sendDestroy(child, order);
}

}  // namespace

BOOL WinDestroyWindow(HWND hwnd) {
  auto record = findWindow(hwnd);
  if (!record) {
    PLATFORM_TRACE(kTraceWindows, "WinDestroyWindow(%#lx): no such window", hwnd);
    return FALSE;
  }
  if (record->queue && record->queue->thread != std::this_thread::get_id()) {
    // Window procedures run on their own thread only.
    return callOnQueue(record->queue, [hwnd]() -> MRESULT {
             return MRFROMLONG(static_cast<LONG>(WinDestroyWindow(hwnd)));
           }) != nullptr
               ? TRUE
               : FALSE;
  }
  // A procedure that destroys its window again while handling WM_DESTROY
  // finds the destruction under way.
  if (record->destroying) return TRUE;
  record->destroying = true;
  QPointer<QWidget> topWidget = record->widget;
  record.reset();
  std::vector<HWND> order;
  sendDestroy(hwnd, order);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    auto gone = findWindow(*it);
    if (!gone) continue;
    if (gone->queue) gone->queue->validate(*it);
    // A descendant that is a window of its own on the screen (a dialog
    // loaded with this window as parent) is no Qt child of the top widget.
    // Widgets are the GUI thread's, whichever thread destroys the window.
    if (gone->widget && gone->widget != topWidget) {
      QPointer<QWidget> widget = gone->widget;
      runOnGuiThread([&] {
        if (widget && widget->isWindow()) retireWidget(widget);
      });
    }
    removeWindow(*it);
  }
  // The widget of the window deletes those of its children with it.
  if (topWidget) retireWidget(topWidget);
  return TRUE;
}
