// TUVIX, the screen saver's hook library ("Hook DLL for Wireframe Screen
// Saver"): the lockup and input hooks and the six functions that control
// them.
//
// The screen saver loads the library, then:
//   1. initLockupHook(its anchor block, the queue for WM_LOCKUPSTARTED, 0)
//      once; the hooks are set only when it returns TRUE;
//   2. setLockupHook(password, 0) before any lockup the library is to undo,
//      and again whenever the password changes;
//   3. on WM_LOCKUPSTARTED keystrokes are already being swallowed;
//      releaseInputHook lets them through, initInputHook swallows them again;
//   4. unSetLockup when it is done with the lockup, to be notified of the
//      next one; until then every further lockup is undone at once with the
//      stored password;
//   5. releaseLockupHook once at the end, after a successful initLockupHook.
//
// Every function's state lies in one area shared by all of the user's
// processes that have the library loaded, except what a process needs to
// take down the hooks it set itself, which stays in that process. No
// function writes any text.
#pragma once

#include "platform/handles.h"

// Posted to the screen saver's queue by the first lockup: mp1 is the anchor
// block and mp2 the lockup frame window the system called the hook with.
constexpr ULONG WM_LOCKUPSTARTED = WM_USER + 13;
static_assert(WM_LOCKUPSTARTED == 4109);

// The module name to load the library by, and its description.
#define TUVIX_MODULE_NAME "TUVIX"
#define TUVIX_DESCRIPTION "Hook DLL for Wireframe Screen Saver"

// The exports' ordinals. DosQueryProcAddr finds each export by its name or
// by its ordinal: the library carries a table of them (`moduleOrdinals`,
// see platform/dos.h).
enum TuvixOrdinal : ULONG {
  TUVIX_ORD_UNSETLOCKUP = 1,
  TUVIX_ORD_SETLOCKUPHOOK = 2,
  TUVIX_ORD_INITINPUTHOOK = 3,
  TUVIX_ORD_INITLOCKUPHOOK = 4,
  TUVIX_ORD_RELEASEINPUTHOOK = 5,
  TUVIX_ORD_RELEASELOCKUPHOOK = 6,
  TUVIX_ORD_INPUTHOOK = 7,
  TUVIX_ORD_LOCKUPHOOK = 8,
};

// Only these eight and the table of ordinals leave the library (see
// tuvix.map).
#define TUVIX_EXPORT __attribute__((visibility("default")))

extern "C" {

// Re-arms the lockup notice: the next lockup posts WM_LOCKUPSTARTED again.
TUVIX_EXPORT void unSetLockup(void);

// Stores the unlock password: its first 15 characters at most, the rest of
// the 16 bytes zero. A null pointer stores the empty password. The second
// argument is not used. Returns TRUE.
TUVIX_EXPORT BOOL setLockupHook(const char* password, USHORT unused);

// Starts swallowing keystrokes (WM_CHAR) system-wide. Returns TRUE.
TUVIX_EXPORT BOOL initInputHook(void);

// Keeps the anchor block and queue, stops swallowing keystrokes, loads the
// library by its module name and sets the lockup and input hooks. Returns
// TRUE when both are set; otherwise sounds the error alarm and returns FALSE
// with no hook left set. The third argument is not used.
TUVIX_EXPORT BOOL initLockupHook(HAB hab, HMQ saverQueue, ULONG unused);

// Stops swallowing keystrokes.
TUVIX_EXPORT void releaseInputHook(void);

// Releases the hooks this process set and its use of the module; an alarm
// when the module cannot be freed. In a process that has no hooks set (none
// set yet, or released already) it does nothing.
TUVIX_EXPORT void releaseLockupHook(void);

// The input hook: TRUE (swallow) for WM_CHAR while keystrokes are blocked.
TUVIX_EXPORT BOOL InputHook(HAB hab, QMSG* msg, ULONG removeFlags);

// The lockup hook: the first lockup posts WM_LOCKUPSTARTED and blocks
// keystrokes; a lockup while one is active unlocks at once.
TUVIX_EXPORT BOOL LockupHook(HAB hab, HWND frame);

}  // extern "C"
