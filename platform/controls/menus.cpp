// Menu bars from templates. A command is posted to the frame as WM_COMMAND
// with the item's id, like a push button's click to its owner.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "controls/frame_widget.h"
#include "controls/mnemonic.h"
#include "platform/pmwin.h"
#include "platform/resources.h"
#include "window/window_table.h"
#include "services/debug_trace.h"

using namespace pmwin;

namespace {

// Builds `items` into `menu` (a QMenuBar or a QMenu); commands post to
// `frame`, looked up when the command is chosen.
template <typename Menu>
void addItems(Menu* menu, const std::vector<MenuItemTemplate>& items, HWND frame) {
  for (const MenuItemTemplate& item : items) {
    switch (item.kind) {
      case MenuItemTemplate::Kind::Separator:
        menu->addSeparator();
        break;
      case MenuItemTemplate::Kind::Submenu: {
        QMenu* submenu = menu->addMenu(mnemonicText(item.text));
        addItems(submenu, item.items, frame);
        break;
      }
      case MenuItemTemplate::Kind::Command: {
        QAction* action = menu->addAction(mnemonicText(item.text));
        const USHORT id = item.id;
        action->setData(id);
        QObject::connect(action, &QAction::triggered, action, [frame, id] {
          WinPostMsg(frame, WM_COMMAND, MPFROMSHORT(static_cast<SHORT>(id)), MPFROM2SHORT(CMDSRC_MENU, FALSE));
        });
        break;
      }
    }
  }
}

// The command item `id` of the menu (and of its pull-downs when `deep`),
// or null.
QAction* findItem(const QWidget* menu, USHORT id, bool deep) {
  for (QAction* action : menu->actions()) {
    if (action->menu()) {
      if (!deep) continue;
      if (QAction* found = findItem(action->menu(), id, deep)) return found;
    } else if (!action->isSeparator() && action->data().toUInt() == id) {
      return action;
    }
  }
  return nullptr;
}

// Menu bars carry out the item attribute messages; everything else is the
// default window procedure's.
MRESULT menuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != MM_SETITEMATTR && msg != MM_QUERYITEMATTR) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  auto record = findWindow(hwnd);
  QWidget* bar = record ? record->widget.data() : nullptr;
  QAction* item = bar ? findItem(bar, static_cast<USHORT>(SHORT1FROMMP(mp1)), SHORT2FROMMP(mp1) != FALSE) : nullptr;
  if (!item) return nullptr;
  const auto mask = static_cast<USHORT>(SHORT1FROMMP(mp2));
  if (msg == MM_QUERYITEMATTR) return MRFROMSHORT(static_cast<SHORT>((item->isEnabled() ? 0 : MIA_DISABLED) & mask));
  if (mask & MIA_DISABLED) item->setEnabled((SHORT2FROMMP(mp2) & MIA_DISABLED) == 0);
  return MRFROMLONG(TRUE);
}

}  // namespace

// The menu bar gets the id of its template and is a child of the frame.
HWND WinLoadMenu(HWND frame, HMODULE module, ULONG id) {
  if (!isGuiThread()) return callOnGuiThread(HWND{NULLHANDLE}, [&] { return WinLoadMenu(frame, module, id); });
  auto frameRecord = findWindow(frame);
  auto* frameWidget = frameRecord ? dynamic_cast<DialogFrame*>(frameRecord->widget.data()) : nullptr;
  const MenuTemplate* menu = findMenuTemplate(module, id);
  if (!frameWidget || !menu) {
    PLATFORM_TRACE(kTraceDialogs, "WinLoadMenu(%#lx, %u): %s", frame, id,
                   frameWidget ? "no such menu template" : "not a frame window");
    return NULLHANDLE;
  }

  // A frame has one menu bar; loading another replaces it.
  for (HWND child : childrenOf(frame)) {
    auto record = findWindow(child);
    if (record && record->kind == WindowKind::Menu) WinDestroyWindow(child);
  }
  auto* bar = new QMenuBar;
  bar->setNativeMenuBar(false);
  addItems(bar, menu->items, frame);
  frameWidget->setMenuBar(bar);
  frameWidget->formatFrame();

  return createWindow(
      {.id = static_cast<USHORT>(id), .parent = frame, .owner = frame, .kind = WindowKind::Menu, .proc = menuProc, .widget = bar});
}
