// Shared by the hook-chain tests and their probe module and peer program.
#pragma once

#include "platform/handles.h"

// Message numbers no part of the layer uses, swallowed by probeInputHook and
// by probeSecondHook.
constexpr ULONG kProbeSwallowedMessage = WM_USER + 0x777;
constexpr ULONG kProbeSecondMessage = WM_USER + 0x778;
