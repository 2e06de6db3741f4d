/*
 * Answers the module, hook, queue and lockup calls from one in-memory record. Each call is logged,
 * in the common sequence and in a list of its own, before its result is chosen, so refused calls
 * show up too. Loads and hook sets also change live state, which a later free or release must
 * find. reset() clears refusals along with the record, so it has to come before a test's own
 * settings.
 */
#include "hooks/tests/fake_platform.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "platform/lockup.h"
#include "platform/pmwin.h"

namespace fake {

Platform& platform() {
  static Platform instance;
  return instance;
}

// Assigns in place, so references got from platform() earlier stay valid and see the cleared
// state.
void reset() { platform() = Platform{}; }

}  // namespace fake

using fake::platform;

APIRET DosLoadModule(char* failName, ULONG failLen, const char* moduleName, HMODULE* module) {
  platform().sequence.push_back(std::string("DosLoadModule ") + moduleName);
  platform().loads.push_back({failName != nullptr, failLen, moduleName});
  if (platform().loadResult != NO_ERROR) return platform().loadResult;
  *module = fake::kModule;
  ++platform().liveModuleUses;
  return NO_ERROR;
}

// Hands out the library's own entries, found the way the real layer finds
// them: by name among the program's symbols.
APIRET DosQueryProcAddr(HMODULE module, ULONG ordinal, const char* name, PFN* address) {
  // The name must not be null, even with an ordinal: it is appended to a string here, and the
  // ordinal is only recorded.
  platform().sequence.push_back(std::string("DosQueryProcAddr ") + name);
  platform().queries.push_back({module, ordinal, name});
  if (module != fake::kModule || platform().refuseLookupOf == name) return ERROR_PROC_NOT_FOUND;
  void* symbol = dlsym(RTLD_DEFAULT, name);
  if (symbol == nullptr) return ERROR_PROC_NOT_FOUND;
  *address = reinterpret_cast<PFN>(symbol);
  return NO_ERROR;
}

APIRET DosFreeModule(HMODULE module) {
  platform().sequence.push_back("DosFreeModule");
  platform().frees.push_back(module);
  // After one load, a second free finds the count at 0 and adds to unheldFrees, leaving the count
  // from going negative.
  if (module != fake::kModule || platform().liveModuleUses == 0) {
    ++platform().unheldFrees;
    return ERROR_INVALID_HANDLE;
  }
  --platform().liveModuleUses;
  return NO_ERROR;
}

BOOL WinSetHook(HAB hab, HMQ hmq, LONG hookType, PFN proc, HMODULE module) {
  platform().sequence.push_back("WinSetHook " + std::to_string(hookType));
  fake::HookCall call{hab, hmq, hookType, proc, module};
  platform().sets.push_back(call);
  if (hookType == platform().refuseHookType) return FALSE;
  platform().liveHooks.push_back(call);
  return TRUE;
}

BOOL WinReleaseHook(HAB hab, HMQ hmq, LONG hookType, PFN proc, HMODULE module) {
  platform().sequence.push_back("WinReleaseHook " + std::to_string(hookType));
  fake::HookCall call{hab, hmq, hookType, proc, module};
  platform().releases.push_back(call);
  auto& live = platform().liveHooks;
  // All five fields must match, and one entry goes per release, so a hook set twice needs two.
  auto it = std::find(live.begin(), live.end(), call);
  if (it == live.end()) return FALSE;
  live.erase(it);
  return TRUE;
}

BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2) {
  platform().sequence.push_back("WinPostQueueMsg");
  platform().posts.push_back({hmq, msg, mp1, mp2});
  return platform().postResult;
}

BOOL WinUnlockSystem(HAB hab, const char* password) {
  platform().sequence.push_back("WinUnlockSystem");
  // strlen needs a terminated password; the copy stays readable after the caller wipes its buffer.
  platform().unlocks.push_back({hab, password, std::strlen(password)});
  return platform().unlockResult;
}

BOOL WinAlarm(HWND hwnd, ULONG style) {
  platform().sequence.push_back("WinAlarm");
  platform().alarms.push_back({hwnd, style});
  return TRUE;
}
