// Window records and the handle table. Internal to the window layer.
//
// A handle leads to a record through the table; handles are never reused,
// so a stale handle finds nothing. Records are shared pointers: code that
// calls a window procedure and then needs the record again must look it up
// again, since the procedure may have destroyed the window (the record then
// has `destroyed` set and is no longer in the table).
#pragma once

#ifndef PLATFORM_INTERNALS
#error "internal to the desktop layer: include its public calls from platform/include/platform"
#endif

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/pmwin.h"
#include "window/queues.h"

namespace pmwin {

enum class WindowKind { Frame, StaticText, StaticFrame, PushButton, CheckBox, SpinButton, ListBox, Menu, Object };

struct WindowRecord {
  HWND hwnd = NULLHANDLE;
  USHORT id = 0;
  HWND parent = NULLHANDLE;
  HWND owner = NULLHANDLE;
  ULONG style = 0;
  WindowKind kind = WindowKind::Object;
  PFNWP proc = nullptr;
  std::shared_ptr<MessageQueue> queue;  // the owning thread's
  QPointer<QWidget> widget;
  bool destroyed = false;
  bool destroying = false;  // WinDestroyWindow is sending WM_DESTROY

  // Frames only.
  USHORT xRestore = 0;
  USHORT yRestore = 0;
  bool modal = false;
  bool dismissed = false;
  ULONG result = 0;
  HACCEL accelTable = NULLHANDLE;
};

// What a new window is made of. The window belongs to the calling thread.
struct WindowSpec {
  USHORT id = 0;
  HWND parent = NULLHANDLE;
  HWND owner = NULLHANDLE;
  ULONG style = 0;
  WindowKind kind = WindowKind::Object;
  PFNWP proc = nullptr;      // null: WinDefWindowProc
  QWidget* widget = nullptr;  // null for an object window
};

// The one way a window comes to be: a record made from `fields`, entered in
// the table under a new handle, which it returns.
HWND createWindow(const WindowSpec& fields);
// The live record of `hwnd`, or null.
std::shared_ptr<WindowRecord> findWindow(HWND hwnd);
// The same record without taking a share of it, for the hot paths of every
// message: it stays valid until this thread looks up another window (the
// thread keeps its last record), so read what is needed at once.
WindowRecord* peekWindow(HWND hwnd);
// The handles of the live children of `parent`, in creation order.
std::vector<HWND> childrenOf(HWND parent);
// The handles of the live windows owned by the queue.
std::vector<HWND> windowsOfQueue(const MessageQueue* queue);
// Takes the record out of the table and marks it destroyed.
void removeWindow(HWND hwnd);
// The window whose widget is `widget` or its nearest ancestor, or NULLHANDLE.
HWND windowFromWidget(const QWidget* widget);

// Calls the window's current procedure on the calling thread, counting the
// call in procDepth. Returns 0 when the window is gone.
MRESULT callWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Calls `proc` (null: nothing, 0) as the procedure of `hwnd`, counting the
// call in procDepth.
MRESULT runWindowProc(PFNWP proc, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Hides the widget and deletes it once no window procedure is running on the
// GUI thread (see procDepth).
void retireWidget(QWidget* widget);
// Deletes retired widgets when that is safe.
void deleteRetiredWidgets();

// Makes `widget`, a top-level widget, the frame window of a new window
// record with procedure `proc` (null: WinDefWindowProc), owner `owner` and
// identifier `id`, owned by the GUI thread; the layer takes ownership of the
// widget and deletes it with WinDestroyWindow. Must be called on the GUI
// thread. Returns the new handle.
HWND createFrameFromWidget(QWidget* widget, PFNWP proc, HWND owner, USHORT id);

// Makes a window without a widget, owned by the calling thread, whose
// procedure runs on that thread: for threads that take messages of their
// own from WinGetMsg. Returns the new handle.
HWND createObjectWindow(PFNWP proc, USHORT id);

}  // namespace pmwin
