// What the module tells about itself without being called: its
// description, kept in a section of its own so that it can be read from the
// file without loading it,
//
//   readelf -p .tuvix.description libtuvix.so
//
// and the ordinals of its eight entries, by which DosQueryProcAddr finds
// them as well as by their names.
#include "hooks/tuvix.h"
#include "platform/dos.h"

__attribute__((section(".tuvix.description"), used)) static const char kDescription[] = TUVIX_DESCRIPTION;

extern "C" TUVIX_EXPORT const MODULEORDINAL moduleOrdinals[] = {
    {TUVIX_ORD_UNSETLOCKUP, "unSetLockup"},
    {TUVIX_ORD_SETLOCKUPHOOK, "setLockupHook"},
    {TUVIX_ORD_INITINPUTHOOK, "initInputHook"},
    {TUVIX_ORD_INITLOCKUPHOOK, "initLockupHook"},
    {TUVIX_ORD_RELEASEINPUTHOOK, "releaseInputHook"},
    {TUVIX_ORD_RELEASELOCKUPHOOK, "releaseLockupHook"},
    {TUVIX_ORD_INPUTHOOK, "InputHook"},
    {TUVIX_ORD_LOCKUPHOOK, "LockupHook"},
    {0, nullptr},
};
