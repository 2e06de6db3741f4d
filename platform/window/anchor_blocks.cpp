// The public calls of anchor blocks and queues: a thread joins the layer,
// gets a queue, and takes its windows with it when the queue goes.
#include <QApplication>
#include <QThread>

#include "platform/pmwin.h"
#include "window/keyboard_filter.h"
#include "window/queues.h"
#include "window/window_table.h"
#include "services/debug_trace.h"

using namespace pmwin;

HAB WinInitialize(ULONG /*options*/) {
  if (HAB hab = currentAnchorBlock()) return hab;
  if (!QCoreApplication::instance()) {
    // The QApplication keeps references to these for its whole life.
    static int argc = 1;
    static char name[] = "praxolin";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
  const HAB hab = newHandle();
  setCurrentAnchorBlock(hab);
  if (QCoreApplication::instance()->thread() == QThread::currentThread()) {
    becomeGuiThread();
    installKeyboardFilter();
  }
  return hab;
}

BOOL WinTerminate(HAB hab) {
  if (!hab || hab != currentAnchorBlock()) return FALSE;
  if (HMQ hmq = currentMailbox()->handle) WinDestroyMsgQueue(hmq);
  if (procDepth() == 0) deleteRetiredWidgets();
  setCurrentAnchorBlock(NULLHANDLE);
  return TRUE;
}

HMQ WinCreateMsgQueue(HAB hab, LONG /*size*/) {
  if (!hab || hab != currentAnchorBlock()) {
    PLATFORM_TRACE(kTraceMessages, "WinCreateMsgQueue(%#lx): not this thread's anchor block", hab);
    return NULLHANDLE;
  }
  return registerQueue();
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
  auto mailbox = currentMailbox();
  if (!hmq || mailbox->handle != hmq) return FALSE;
  for (HWND hwnd : windowsOfQueue(mailbox.get())) {
    auto record = findWindow(hwnd);
    // Children go with their top-level window.
    if (record && !findWindow(record->parent)) WinDestroyWindow(hwnd);
  }
  destroyQueue(mailbox);
  if (procDepth() == 0) deleteRetiredWidgets();
  return TRUE;
}

HAB WinQueryAnchorBlock(HWND hwnd) {
  auto record = findWindow(hwnd);
  return record && record->queue ? record->queue->hab : NULLHANDLE;
}
