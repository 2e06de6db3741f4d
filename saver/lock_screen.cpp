#include "saver/lock_screen.h"

#include <cstdio>

#include "hooks/tuvix.h"
#include "platform/dos.h"
#include "platform/lockup.h"
#include "platform/pmwin.h"
#include "saver/x_window.h"

namespace {

constexpr const char* kProgram = "praxolin-saver";

// The library's control functions, looked up by name in the loaded module.
struct Tuvix {
  HMODULE module = NULLHANDLE;
  decltype(&initLockupHook) initLockup = nullptr;
  decltype(&setLockupHook) setLockup = nullptr;
  decltype(&unSetLockup) unSet = nullptr;
  decltype(&releaseInputHook) releaseInput = nullptr;
  decltype(&releaseLockupHook) releaseLockup = nullptr;
};

template <typename F>
bool lookUp(HMODULE module, const char* name, F* entry) {
  PFN address = nullptr;
  if (DosQueryProcAddr(module, 0, name, &address) != NO_ERROR) return false;
  *entry = reinterpret_cast<F>(address);
  return true;
}

bool loadTuvix(Tuvix* tuvix) {
  char failed[64] = "";
  const APIRET rc = DosLoadModule(failed, sizeof failed, TUVIX_MODULE_NAME, &tuvix->module);
  if (rc != NO_ERROR) {
    std::fprintf(stderr, "%s: cannot load the hook library %s (error %u)\n", kProgram, TUVIX_MODULE_NAME,
                 static_cast<unsigned>(rc));
    return false;
  }
  if (lookUp(tuvix->module, "initLockupHook", &tuvix->initLockup) &&
      lookUp(tuvix->module, "setLockupHook", &tuvix->setLockup) &&
      lookUp(tuvix->module, "unSetLockup", &tuvix->unSet) &&
      lookUp(tuvix->module, "releaseInputHook", &tuvix->releaseInput) &&
      lookUp(tuvix->module, "releaseLockupHook", &tuvix->releaseLockup))
    return true;
  std::fprintf(stderr, "%s: the hook library %s lacks its entries\n", kProgram, TUVIX_MODULE_NAME);
  DosFreeModule(tuvix->module);
  return false;
}

// The lockup frame that WM_LOCKUPSTARTED names, if it is in the queue. The
// lockup hook posts it while WinLockupSystem runs, so it is there by the
// time that returns, or not at all.
HWND lockupStarted(HAB hab) {
  QMSG message{};
  while (WinPeekMsg(hab, &message, NULLHANDLE, 0, 0, PM_REMOVE)) {
    if (message.msg == WM_LOCKUPSTARTED) return HWNDFROMMP(message.mp2);
    WinDispatchMsg(hab, &message);
  }
  return NULLHANDLE;
}

int lockAndFly(HAB hab, HMQ queue, const Tuvix& tuvix, const std::vector<const WireObject*>& objects,
               long delayMicroseconds) {
  if (!tuvix.initLockup(hab, queue, 0)) {
    std::fprintf(stderr, "%s: cannot set the lockup hooks\n", kProgram);
    return 1;
  }
  // The library would undo any further lockup with the password it holds.
  // It is given none (the empty password never unlocks), so that no
  // password lies readable in an area every process of the user shares,
  // and a second lockup while this one lasts leaves the desktop locked.
  tuvix.setLockup("", 0);
  // A saver that was killed during its lockup never re-armed the notice.
  tuvix.unSet();
  int status = 1;
  if (!WinLockupSystem(hab)) {
    std::fprintf(stderr,
                 "%s: cannot lock the desktop (is a lockup password set with praxolin-desktop-password, and is "
                 "the display X11 with nobody else holding the keyboard?)\n",
                 kProgram);
  } else if (const HWND frame = lockupStarted(hab); frame == NULLHANDLE) {
    std::fprintf(stderr, "%s: the desktop locked up without telling the hook library\n", kProgram);
  } else if (const ULONG window = WinQueryLockupSaverWindow(frame); window == 0) {
    std::fprintf(stderr, "%s: the lock has no window to draw in\n", kProgram);
  } else {
    // The lock holds the keyboard for its own prompt; the desktop's
    // programs get their keys again once it is unlocked.
    status = flyInXWindow(objects, window, delayMicroseconds);
    tuvix.releaseInput();
    tuvix.unSet();
  }
  tuvix.releaseLockup();
  return status;
}

}  // namespace

int flyOnLockScreen(const std::vector<const WireObject*>& objects, long delayMicroseconds) {
  const HAB hab = WinInitialize(0);
  const HMQ queue = hab ? WinCreateMsgQueue(hab, 0) : NULLHANDLE;
  if (queue == NULLHANDLE) {
    std::fprintf(stderr, "%s: cannot start the desktop layer\n", kProgram);
    return 1;
  }
  Tuvix tuvix;
  int status = 1;
  if (loadTuvix(&tuvix)) {
    status = lockAndFly(hab, queue, tuvix, objects, delayMicroseconds);
    DosFreeModule(tuvix.module);
  }
  WinDestroyMsgQueue(queue);
  WinTerminate(hab);
  return status;
}
