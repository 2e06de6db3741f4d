// The library's eight entry points. Each step that can fail sounds the
// error alarm; no function writes any text.
#include "hooks/tuvix.h"

#include <atomic>
#include <cstring>

#include "hooks/shared_area.h"
#include "platform/dos.h"
#include "platform/hooks.h"
#include "platform/lockup.h"
#include "platform/messages.h"
#include "platform/pmwin.h"
#include "platform/styles.h"

static_assert(sizeof(HAB) <= sizeof(std::uint64_t) && sizeof(HMQ) <= sizeof(std::uint64_t));

namespace {

constexpr const char* kLockupHookName = "LockupHook";
constexpr const char* kInputHookName = "InputHook";

void alarm() { WinAlarm(HWND_DESKTOP, WA_ERROR); }

// The hooks this process set, and what it needs to take them down again.
// Hooks live in the chain of the process that set them and the module
// handle and entry addresses mean something only here, so none of this lies
// in the shared area: another process's initLockupHook must not change what
// this one releases, and its releaseLockupHook must not free this one's
// module. `module` is nonzero exactly while this process holds a use of the
// module from its own DosLoadModule, so it is never freed twice.
struct OwnHooks {
  bool set = false;
  HAB hab = NULLHANDLE;
  HMODULE module = NULLHANDLE;
  PFN lockupProc = nullptr;
  PFN inputProc = nullptr;
};
OwnHooks own;

// Password bytes are read and written one at a time as relaxed atomics: the
// screen saver may replace the password while a lockup reads it, and the
// 16th byte, zero at all times, keeps every read terminated.
void storePasswordByte(tuvix::SharedArea* a, std::size_t i, char c) {
  std::atomic_ref<char>(a->unlockPassword[i]).store(c, std::memory_order_relaxed);
}
char loadPasswordByte(tuvix::SharedArea* a, std::size_t i) {
  return std::atomic_ref<char>(a->unlockPassword[i]).load(std::memory_order_relaxed);
}

// The control functions and the lockup hook start here: a process that
// outlived the file it mapped goes on with the user's current one.
tuvix::SharedArea* sharedArea() {
  tuvix::keepAttached();
  return tuvix::area();
}

// Hands back this process's use of the module, once.
APIRET freeOwnModule() {
  HMODULE module = own.module;
  own.module = NULLHANDLE;
  return module == NULLHANDLE ? NO_ERROR : DosFreeModule(module);
}

// Takes down the hooks this process set, if it set any.
void releaseOwnHooks() {
  if (!own.set) return;
  WinReleaseHook(own.hab, NULLHANDLE, HK_LOCKUP, own.lockupProc, own.module);
  WinReleaseHook(own.hab, NULLHANDLE, HK_INPUT, own.inputProc, own.module);
  own.set = false;
}

// A failed set-up: one alarm, and this call's use of the module handed back.
BOOL failSetUp() {
  alarm();
  freeOwnModule();
  return FALSE;
}

}  // namespace

extern "C" {

void unSetLockup(void) { sharedArea()->lockupActive.store(0); }

BOOL setLockupHook(const char* password, USHORT) {
  tuvix::SharedArea* a = sharedArea();
  std::size_t length = password == nullptr ? 0 : strnlen(password, tuvix::kPasswordBytes - 1);
  for (std::size_t i = 0; i < tuvix::kPasswordBytes; ++i) storePasswordByte(a, i, i < length ? password[i] : '\0');
  return TRUE;
}

BOOL initInputHook(void) {
  sharedArea()->keysBlocked.store(1);
  return TRUE;
}

BOOL initLockupHook(HAB hab, HMQ saverQueue, ULONG) {
  tuvix::SharedArea* a = sharedArea();
  // A second call replaces the hooks of the first; otherwise the chain
  // would hold two pairs and one release would leave a pair behind.
  releaseOwnHooks();
  freeOwnModule();
  a->hookHab.store(hab);
  a->saverQueue.store(saverQueue);
  a->keysBlocked.store(0);
  if (!tuvix::areaIsShared()) {
    alarm();
    return FALSE;
  }

  if (DosLoadModule(nullptr, 0, TUVIX_MODULE_NAME, &own.module) != NO_ERROR) return failSetUp();
  if (DosQueryProcAddr(own.module, 0, kLockupHookName, &own.lockupProc) != NO_ERROR) return failSetUp();
  if (DosQueryProcAddr(own.module, 0, kInputHookName, &own.inputProc) != NO_ERROR) return failSetUp();
  if (!WinSetHook(hab, NULLHANDLE, HK_LOCKUP, own.lockupProc, own.module)) return failSetUp();
  if (!WinSetHook(hab, NULLHANDLE, HK_INPUT, own.inputProc, own.module)) {
    // The lockup hook lies in the module about to be freed; it must not
    // stay in the chain.
    WinReleaseHook(hab, NULLHANDLE, HK_LOCKUP, own.lockupProc, own.module);
    return failSetUp();
  }
  own.hab = hab;
  own.set = true;
  return TRUE;
}

void releaseInputHook(void) { sharedArea()->keysBlocked.store(0); }

// Only what this process set is released, and only once: a release in a
// process that never set the hooks, or a second one, does nothing.
void releaseLockupHook(void) {
  if (!own.set) return;
  releaseOwnHooks();
  if (freeOwnModule() != NO_ERROR) alarm();
}

// Runs for every message of every thread: one flag, and only when it is set
// one field of the message. Nothing is called and nothing allocated.
BOOL InputHook(HAB, QMSG* msg, ULONG) {
  if (tuvix::area()->keysBlocked.load(std::memory_order_relaxed) == 0) return FALSE;
  return msg != nullptr && msg->msg == WM_CHAR ? TRUE : FALSE;
}

BOOL LockupHook(HAB hab, HWND frame) {
  tuvix::SharedArea* a = sharedArea();
  // One atomic exchange, so that of two lockups racing each other exactly
  // one notifies and the other unlocks.
  if (a->lockupActive.exchange(1) != 0) {
    char password[tuvix::kPasswordBytes];
    for (std::size_t i = 0; i < tuvix::kPasswordBytes; ++i) password[i] = loadPasswordByte(a, i);
    password[tuvix::kPasswordBytes - 1] = '\0';
    BOOL result = WinUnlockSystem(hab, password);
    explicit_bzero(password, sizeof password);
    return result;
  }
  a->keysBlocked.store(1);
  return WinPostQueueMsg(static_cast<HMQ>(a->saverQueue.load()), WM_LOCKUPSTARTED, reinterpret_cast<MPARAM>(hab),
                         reinterpret_cast<MPARAM>(frame));
}

}  // extern "C"
