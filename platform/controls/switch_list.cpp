// The task list. The desktop's own task list (the window manager's) shows
// each top-level window's title and icon, so an entry is carried out by
// giving the window that title and icon.
#include <QWidget>
#include <cstring>

#include "platform/pmwin.h"
#include "controls/pointers.h"
#include "window/window_table.h"
#include "services/debug_trace.h"

using namespace pmwin;

HSWITCH WinAddSwitchEntry(const SWCNTRL* entry) {
  if (!entry) return NULLHANDLE;
  auto record = findWindow(entry->hwnd);
  if (!record || !record->widget) {
    PLATFORM_TRACE(kTraceDialogs, "WinAddSwitchEntry(%#lx): no such window on the screen", entry->hwnd);
    return NULLHANDLE;
  }
  const HWND hwnd = entry->hwnd;
  const QString title = QString::fromUtf8(entry->szSwtitle, static_cast<int>(strnlen(entry->szSwtitle, sizeof entry->szSwtitle)));
  const QIcon icon = pointerIcon(entry->hwndIcon);
  bool ok = false;
  runOnGuiThread([&] {
    auto live = findWindow(hwnd);
    if (!live || !live->widget) return;
    QWidget* window = live->widget->window();
    window->setWindowTitle(title);
    if (!icon.isNull()) window->setWindowIcon(icon);
    ok = true;
  });
  // The entry lives as long as its window; its handle is the window's.
  return ok ? hwnd : NULLHANDLE;
}
