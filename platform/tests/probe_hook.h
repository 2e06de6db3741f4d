// Shared by the hook-chain tests and their probe module and peer program.
#pragma once

#include "platform/handles.h"

// A message number no part of the layer uses, swallowed by probeInputHook.
constexpr ULONG kProbeSwallowedMessage = WM_USER + 0x777;
