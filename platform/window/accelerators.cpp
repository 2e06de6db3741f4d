// Accelerator tables, loaded from templates and attached to frames. The
// keyboard filter offers every key press to translateAccelerator before the
// focus window gets it, so a frame's shortcuts work whichever of its
// controls has the focus, even one with a use of its own for the key (an
// entry field's Ctrl+Z).
#include "window/accelerators.h"

#include <map>
#include <mutex>
#include <vector>

#include "platform/pmwin.h"
#include "platform/resources.h"
#include "window/window_table.h"
#include "services/debug_trace.h"

namespace pmwin {
namespace {

struct Tables {
  std::mutex mutex;
  std::map<HACCEL, std::vector<ACCEL>> entries;
  HACCEL nextHandle = 0x30000;
};

Tables& tables() {
  static auto* instance = new Tables;
  return *instance;
}

USHORT shiftStateOf(const QKeyEvent& key) {
  USHORT fs = 0;
  if (key.modifiers() & Qt::ShiftModifier) fs |= AF_SHIFT;
  if (key.modifiers() & Qt::ControlModifier) fs |= AF_CONTROL;
  if (key.modifiers() & Qt::AltModifier) fs |= AF_ALT;
  return fs;
}

// Qt names a letter key by its capital, whatever the shift state.
bool sameKey(USHORT character, int qtKey) {
  const int wanted = character >= 'a' && character <= 'z' ? character - 'a' + 'A' : character;
  return wanted == qtKey;
}

}  // namespace

bool translateAccelerator(QWidget* receiver, const QKeyEvent& key) {
  if (!receiver || key.type() != QEvent::KeyPress) return false;
  const HWND frame = windowFromWidget(receiver->window());
  auto record = findWindow(frame);
  if (!record || record->kind != WindowKind::Frame || !record->accelTable) return false;
  const USHORT shiftState = shiftStateOf(key);
  USHORT command = 0;
  {
    std::lock_guard lock(tables().mutex);
    auto table = tables().entries.find(record->accelTable);
    if (table == tables().entries.end()) return false;
    for (const ACCEL& entry : table->second) {
      if ((entry.fs & AF_CHAR) && (entry.fs & (AF_SHIFT | AF_CONTROL | AF_ALT)) == shiftState &&
          sameKey(entry.key, key.key())) {
        command = entry.cmd;
        break;
      }
    }
  }
  if (!command) return false;
  WinPostMsg(frame, WM_COMMAND, MPFROMSHORT(static_cast<SHORT>(command)), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
  return true;
}

}  // namespace pmwin

using namespace pmwin;

HACCEL WinLoadAccelTable(HAB /*hab*/, HMODULE module, ULONG id) {
  const AccelTableTemplate* table = findAccelTableTemplate(module, id);
  if (!table) {
    PLATFORM_TRACE(kTraceDialogs, "WinLoadAccelTable: no accelerator template %u in module %#lx", id, module);
    return NULLHANDLE;
  }
  std::lock_guard lock(tables().mutex);
  const HACCEL handle = tables().nextHandle++;
  tables().entries[handle] = table->entries;
  return handle;
}

BOOL WinSetAccelTable(HAB /*hab*/, HACCEL accel, HWND frame) {
  auto record = findWindow(frame);
  if (!record || record->kind != WindowKind::Frame) {
    PLATFORM_TRACE(kTraceDialogs, "WinSetAccelTable(%#lx): not a frame window", frame);
    return FALSE;
  }
  if (accel) {
    std::lock_guard lock(tables().mutex);
    if (!tables().entries.count(accel)) {
      PLATFORM_TRACE(kTraceDialogs, "WinSetAccelTable(%#lx): no such accelerator table", frame);
      return FALSE;
    }
  }
  // The keyboard filter reads the record on the GUI thread.
  bool set = false;
  runOnGuiThread([&] {
    if (auto live = findWindow(frame)) {
      live->accelTable = accel;
      set = true;
    }
  });
  return set ? TRUE : FALSE;
}

BOOL WinDestroyAccelTable(HACCEL accel) {
  std::lock_guard lock(tables().mutex);
  return tables().entries.erase(accel) ? TRUE : FALSE;
}
