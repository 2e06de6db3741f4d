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
static_assert(sizeof(HMODULE) <= sizeof(std::uint64_t) && sizeof(PFN) <= sizeof(std::uint64_t));

namespace {

constexpr const char* kLockupHookName = "LockupHook";
constexpr const char* kInputHookName = "InputHook";

void alarm() { WinAlarm(HWND_DESKTOP, WA_ERROR); }

// Whether this process set the hooks. Hooks live in the chain of the
// process that set them, so this is the process's own business and not part
// of the shared area; it lets a second initLockupHook replace the first
// pair of hooks instead of adding another.
bool hooksSetHere = false;

// Password bytes are read and written one at a time as relaxed atomics: the
// screen saver may replace the password while a lockup reads it, and the
// 16th byte, zero at all times, keeps every read terminated.
void storePasswordByte(tuvix::SharedArea* a, std::size_t i, char c) {
  std::atomic_ref<char>(a->unlockPassword[i]).store(c, std::memory_order_relaxed);
}
char loadPasswordByte(tuvix::SharedArea* a, std::size_t i) {
  return std::atomic_ref<char>(a->unlockPassword[i]).load(std::memory_order_relaxed);
}

void releaseHooks(tuvix::SharedArea* a) {
  WinReleaseHook(a->hookHab, NULLHANDLE, HK_LOCKUP, reinterpret_cast<PFN>(a->lockupHookProc), a->hookModule);
  WinReleaseHook(a->hookHab, NULLHANDLE, HK_INPUT, reinterpret_cast<PFN>(a->inputHookProc), a->hookModule);
}

}  // namespace

extern "C" {

void unSetLockup(void) { tuvix::area()->lockupActive.store(0); }

BOOL setLockupHook(const char* password, USHORT) {
  tuvix::SharedArea* a = tuvix::area();
  std::size_t length = password == nullptr ? 0 : strnlen(password, tuvix::kPasswordBytes - 1);
  for (std::size_t i = 0; i < tuvix::kPasswordBytes; ++i) storePasswordByte(a, i, i < length ? password[i] : '\0');
  return TRUE;
}

BOOL initInputHook(void) {
  tuvix::area()->keysBlocked.store(1);
  return TRUE;
}

BOOL initLockupHook(HAB hab, HMQ saverQueue, ULONG) {
  tuvix::SharedArea* a = tuvix::area();
  if (hooksSetHere) {
    // A second call replaces the hooks of the first; otherwise the chain
    // would hold two pairs and one release would leave a pair behind.
    releaseHooks(a);
    DosFreeModule(a->hookModule);
    hooksSetHere = false;
  }
  a->hookHab = hab;
  a->saverQueue = saverQueue;
  a->keysBlocked.store(0);
  if (!tuvix::areaIsShared()) {
    alarm();
    return FALSE;
  }

  HMODULE module = NULLHANDLE;
  if (DosLoadModule(nullptr, 0, TUVIX_MODULE_NAME, &module) != NO_ERROR) {
    alarm();
    return FALSE;
  }
  a->hookModule = module;

  PFN lockupProc = nullptr;
  if (DosQueryProcAddr(module, 0, kLockupHookName, &lockupProc) != NO_ERROR) {
    alarm();
    DosFreeModule(module);
    return FALSE;
  }
  a->lockupHookProc = reinterpret_cast<std::uint64_t>(lockupProc);

  PFN inputProc = nullptr;
  if (DosQueryProcAddr(module, 0, kInputHookName, &inputProc) != NO_ERROR) {
    alarm();
    DosFreeModule(module);
    return FALSE;
  }
  a->inputHookProc = reinterpret_cast<std::uint64_t>(inputProc);

  if (!WinSetHook(hab, NULLHANDLE, HK_LOCKUP, lockupProc, module)) {
    alarm();
    DosFreeModule(module);
    return FALSE;
  }
  if (!WinSetHook(hab, NULLHANDLE, HK_INPUT, inputProc, module)) {
    alarm();
    // The lockup hook lies in the module about to be freed; it must not
    // stay in the chain.
    WinReleaseHook(hab, NULLHANDLE, HK_LOCKUP, lockupProc, module);
    DosFreeModule(module);
    return FALSE;
  }
  hooksSetHere = true;
  return TRUE;
}

void releaseInputHook(void) { tuvix::area()->keysBlocked.store(0); }

void releaseLockupHook(void) {
  tuvix::SharedArea* a = tuvix::area();
  releaseHooks(a);
  hooksSetHere = false;
  if (DosFreeModule(a->hookModule) != NO_ERROR) alarm();
}

// Runs for every message of every thread: one flag, and only when it is set
// one field of the message. Nothing is called and nothing allocated.
BOOL InputHook(HAB, QMSG* msg, ULONG) {
  if (tuvix::area()->keysBlocked.load(std::memory_order_relaxed) == 0) return FALSE;
  return msg != nullptr && msg->msg == WM_CHAR ? TRUE : FALSE;
}

BOOL LockupHook(HAB hab, HWND frame) {
  tuvix::SharedArea* a = tuvix::area();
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
  return WinPostQueueMsg(static_cast<HMQ>(a->saverQueue), WM_LOCKUPSTARTED, reinterpret_cast<MPARAM>(hab),
                         reinterpret_cast<MPARAM>(frame));
}

}  // extern "C"
