// The system hook chain.
//
// Input hooks see every message a thread takes from its queue, and every
// keystroke (as WM_CHAR) before the focused control, a mnemonic or a
// shortcut does; the first hook that returns TRUE swallows the message and
// the hooks after it are not called. A pointer button or the wheel is
// offered as a WM_CHAR with no flags, key or character: a hook that
// swallows every WM_CHAR (one that blocks the keys) swallows the pointer
// input too. Lockup hooks are called when the desktop is locked up, with the
// lockup frame window.
//
// Only the system chain is kept: hooks are set with queue handle NULLHANDLE.
// An input hook set together with the module it lies in (a handle from
// DosLoadModule) is system-wide for the user: every other process of the
// same user that runs on this layer loads that module file by its path and
// calls the hook too, until the setting process releases it or ends. The
// module file and every folder above it must belong to the user or to root
// and be writable by nobody else (trusted_file.h), or the other processes
// do not load it. An input hook set without a
// module, and every lockup hook, stays in the setting process. Hooks are
// called newest first.
#pragma once

#include "platform/dos.h"
#include "platform/handles.h"

constexpr LONG HK_INPUT = 1;
constexpr LONG HK_LOCKUP = 23;

// An input hook: the anchor block of the thread taking the message, the
// message (which the hook may change), and the removal flags the message was
// taken with. TRUE swallows the message.
using PFNINPUTHOOK = BOOL (*)(HAB hab, QMSG* msg, ULONG removeFlags);

// A lockup hook: the anchor block of the thread locking the desktop up and
// the lockup frame window. The result is the hook's own business; every
// lockup hook is called whatever the others return.
using PFNLOCKUPHOOK = BOOL (*)(HAB hab, HWND frame);

// Adds `proc` to the chain of `hookType`. Returns FALSE for a null anchor
// block or procedure, a queue other than NULLHANDLE, an unknown hook type,
// an unknown module handle, a procedure that does not lie in `module`, or an
// input hook that is to reach the other processes (set with its module, under
// an exported name) when the user's hook registry cannot take it: it cannot
// be had (no space, a file of someone else in its place), a stuck process
// holds it for seconds, or it is full. The hook is then not set at all.
// While the hook is set, the chain holds one use of its module.
BOOL WinSetHook(HAB hab, HMQ hmq, LONG hookType, PFN proc, HMODULE module);

// Removes the newest hook set with the same type, procedure and module.
// Returns FALSE when there is none.
BOOL WinReleaseHook(HAB hab, HMQ hmq, LONG hookType, PFN proc, HMODULE module);

// Runs the input chain for one message; the message loop calls this for
// every message it takes from a queue, and for every keystroke before it
// reaches a control. Returns TRUE when a hook swallowed the message. With no
// hook set anywhere it costs a few loads.
BOOL callInputHooks(HAB hab, QMSG* msg, ULONG removeFlags);
