// The layer's debug trace: one line on standard error for each call that
// fails quietly (returns FALSE, a null handle or 0), so that a program that
// misbehaves can be diagnosed without a debugger.
//
// It is off unless PRAXOLIN_TRACE names topics, separated by commas:
//   PRAXOLIN_TRACE=messages,windows,dialogs,hooks,profiles,modules   or  all
// The variable is read once, at the first failure. A trace line names the
// call and why it refused; it never holds a password, a profile's values or
// a message's parameters, only handles, identifiers and names.
#pragma once

#ifndef PLATFORM_INTERNALS
#error "internal to the desktop layer: include its public calls from platform/include/platform"
#endif

#include <type_traits>

#include "platform/handles.h"

namespace pmwin {

// Trace lines print handles with %lx, ULONG values with %x or %u.
static_assert(std::is_same_v<LHANDLE, unsigned long> && std::is_same_v<ULONG, unsigned int>);

enum TraceTopic : unsigned {
  kTraceMessages = 1u << 0,  // posting, sending, queues
  kTraceWindows = 1u << 1,   // window handles, geometry, painting
  kTraceDialogs = 1u << 2,   // dialogs, menus, accelerators, icons, message and file dialogs
  kTraceHooks = 1u << 3,
  kTraceProfiles = 1u << 4,
  kTraceModules = 1u << 5,
};

// The topics PRAXOLIN_TRACE switched on.
unsigned traceTopics();

// Writes "praxolin trace: <topic>: <text>" as one line, in one write, so
// lines of different threads do not mix.
[[gnu::format(printf, 2, 3)]] void traceLine(TraceTopic topic, const char* format, ...);

}  // namespace pmwin

// Only failure paths trace, and with the trace off they pay one load and
// one test; the arguments are not even evaluated. `topic` is one of the
// kTrace names above, written without its namespace.
#define PLATFORM_TRACE(topic, ...)                                                                  \
  do {                                                                                              \
    if (::pmwin::traceTopics() & ::pmwin::topic) ::pmwin::traceLine(::pmwin::topic, __VA_ARGS__); \
  } while (0)
