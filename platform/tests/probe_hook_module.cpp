// A hook module for the hook-chain tests. probeInputHook swallows one test
// message and passes everything else, so a test in another process can tell
// whether this module's hook ran there.
#include "platform/handles.h"
#include "platform/tests/probe_hook.h"

extern "C" __attribute__((visibility("default"))) BOOL probeInputHook(HAB, QMSG* msg, ULONG) {
  return msg->msg == kProbeSwallowedMessage ? TRUE : FALSE;
}
