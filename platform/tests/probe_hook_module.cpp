// A hook module for the hook-chain tests. probeInputHook and probeSecondHook
// each swallow one test message of their own and pass everything else, so a
// test in another process can tell whether each of them ran there.
#include "platform/handles.h"
#include "platform/tests/probe_hook.h"

extern "C" __attribute__((visibility("default"))) BOOL probeInputHook(HAB, QMSG* msg, ULONG) {
  return msg->msg == kProbeSwallowedMessage ? TRUE : FALSE;
}

// A second hook of the same module, for a process that sets two.
extern "C" __attribute__((visibility("default"))) BOOL probeSecondHook(HAB, QMSG* msg, ULONG) {
  return msg->msg == kProbeSecondMessage ? TRUE : FALSE;
}

// Called by probeCallingHook each time it runs, when set: lets a test act
// (release the hook, say) while the module's code is on the stack.
extern "C" {
__attribute__((visibility("default"))) void (*probeHookCallback)() = nullptr;
}

extern "C" __attribute__((visibility("default"))) BOOL probeCallingHook(HAB, QMSG* msg, ULONG) {
  if (probeHookCallback != nullptr) probeHookCallback();
  return msg->msg == kProbeSwallowedMessage ? TRUE : FALSE;
}
