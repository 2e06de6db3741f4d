// A stand-in for the desktop calls the hook library makes. It records every
// call with its arguments and refuses the ones a test asks it to refuse.
#pragma once

#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/hooks.h"

namespace fake {

struct LoadCall {
  bool hadFailBuffer;
  ULONG failLen;
  std::string name;
};
struct QueryCall {
  HMODULE module;
  ULONG ordinal;
  std::string name;
};
struct HookCall {
  HAB hab;
  HMQ hmq;
  LONG type;
  PFN proc;
  HMODULE module;
  bool operator==(const HookCall&) const = default;
};
struct PostCall {
  HMQ hmq;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
};
struct UnlockCall {
  HAB hab;
  std::string password;
  std::size_t terminatorAt;  // where the text the call received ended
};
struct AlarmCall {
  HWND hwnd;
  ULONG style;
};

struct Platform {
  // What to refuse.
  APIRET loadResult = NO_ERROR;
  std::string refuseLookupOf;  // an entry name DosQueryProcAddr does not find
  LONG refuseHookType = 0;     // a hook type WinSetHook refuses (0: none)
  BOOL postResult = TRUE;
  BOOL unlockResult = TRUE;

  // What happened, in order.
  std::vector<std::string> sequence;
  std::vector<LoadCall> loads;
  std::vector<QueryCall> queries;
  std::vector<HookCall> sets;
  std::vector<HookCall> releases;
  std::vector<HMODULE> frees;
  std::vector<PostCall> posts;
  std::vector<UnlockCall> unlocks;
  std::vector<AlarmCall> alarms;

  // Hooks set and not yet released, and modules loaded and not yet freed.
  std::vector<HookCall> liveHooks;
  int liveModuleUses = 0;
  // DosFreeModule calls with no use left to hand back: on the real layer
  // each of these could unload a module under code still running in it.
  int unheldFrees = 0;
};

// The one instance the fake calls use; reset() gives a fresh one.
Platform& platform();
void reset();

// The handle the fake's DosLoadModule gives out.
constexpr HMODULE kModule = 0x5150;

}  // namespace fake
