// Handles, message parameters and the queue message record shared by every
// part of the desktop interface.
//
// Handles are plain integers that the layer looks up in its own tables, never
// pointers into its records, so a stale handle (a destroyed window, a freed
// module) is recognised and refused instead of being followed.
#pragma once

#include <cstdint>

#include "platform/types.h"

using LHANDLE = std::uintptr_t;
using HAB = LHANDLE;      // anchor block: one per thread that uses the desktop
using HMQ = LHANDLE;      // message queue: one per thread that owns windows
using HWND = LHANDLE;     // window
using HMODULE = LHANDLE;  // loaded module
using HPOINTER = LHANDLE; // icon or pointer
using HINI = LHANDLE;     // open profile
using HSWITCH = LHANDLE;  // task-list entry
using HACCEL = LHANDLE;   // accelerator table
using PID = ULONG;
using TID = ULONG;
using APIRET = ULONG;     // base services: 0 is success

constexpr LHANDLE NULLHANDLE = 0;
constexpr HWND HWND_DESKTOP = 1;

// Message parameters and results are pointer-sized and carry either a value,
// two 16-bit halves or a pointer.
using MPARAM = void*;
using MRESULT = void*;

inline MPARAM MPVOID() { return nullptr; }
inline MPARAM MPFROMP(const void* p) { return const_cast<void*>(p); }
inline MPARAM MPFROMHWND(HWND hwnd) { return reinterpret_cast<MPARAM>(hwnd); }
inline MPARAM MPFROMLONG(LONG l) { return reinterpret_cast<MPARAM>(static_cast<std::intptr_t>(l)); }
// A 16-bit value travels sign-extended, so that a negative code and a whole
// 32-bit value (MPFROMLONG) read back the same with LONGFROMMP.
inline MPARAM MPFROMSHORT(SHORT s) { return reinterpret_cast<MPARAM>(static_cast<std::intptr_t>(s)); }
inline MPARAM MPFROM2SHORT(SHORT low, SHORT high) {
  return reinterpret_cast<MPARAM>(static_cast<std::uintptr_t>(
      static_cast<ULONG>(static_cast<USHORT>(low)) | (static_cast<ULONG>(static_cast<USHORT>(high)) << 16)));
}
inline LONG LONGFROMMP(MPARAM mp) { return static_cast<LONG>(reinterpret_cast<std::intptr_t>(mp)); }
inline ULONG ULONGFROMMP(MPARAM mp) { return static_cast<ULONG>(reinterpret_cast<std::uintptr_t>(mp)); }
inline SHORT SHORT1FROMMP(MPARAM mp) { return static_cast<SHORT>(ULONGFROMMP(mp) & 0xFFFF); }
inline SHORT SHORT2FROMMP(MPARAM mp) { return static_cast<SHORT>(ULONGFROMMP(mp) >> 16); }
inline void* PVOIDFROMMP(MPARAM mp) { return mp; }
inline HWND HWNDFROMMP(MPARAM mp) { return reinterpret_cast<HWND>(mp); }

inline MRESULT MRFROMLONG(LONG l) { return reinterpret_cast<MRESULT>(static_cast<std::intptr_t>(l)); }
inline MRESULT MRFROMSHORT(SHORT s) { return MPFROMSHORT(s); }
inline MRESULT MRFROMP(const void* p) { return const_cast<void*>(p); }
inline LONG LONGFROMMR(MRESULT mr) { return LONGFROMMP(mr); }
inline SHORT SHORT1FROMMR(MRESULT mr) { return SHORT1FROMMP(mr); }
inline void* PVOIDFROMMR(MRESULT mr) { return mr; }

// One message as a queue holds it.
struct QMSG {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
  ULONG time;
  POINTL ptl;
  ULONG reserved;
};

// A window procedure.
using PFNWP = MRESULT (*)(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The one message number that every layer uses as the base of its own.
constexpr ULONG WM_USER = 4096;
