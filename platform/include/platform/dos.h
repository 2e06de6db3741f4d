// Base services: threads, the clock, loadable modules and programs.
//
// Return codes are APIRET: NO_ERROR (0) on success, one of the ERROR_ values
// below otherwise.
#pragma once

#include <cstdint>

#include "platform/handles.h"

constexpr APIRET NO_ERROR = 0;
constexpr APIRET ERROR_FILE_NOT_FOUND = 2;
constexpr APIRET ERROR_ACCESS_DENIED = 5;
constexpr APIRET ERROR_INVALID_HANDLE = 6;
constexpr APIRET ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr APIRET ERROR_BAD_FORMAT = 11;
constexpr APIRET ERROR_INVALID_PARAMETER = 87;
constexpr APIRET ERROR_INVALID_NAME = 123;
constexpr APIRET ERROR_MOD_NOT_FOUND = 126;
constexpr APIRET ERROR_PROC_NOT_FOUND = 127;
constexpr APIRET ERROR_WAIT_NO_CHILDREN = 128;

// ---- Threads ----

// A thread's entry point; the argument is pointer-sized so that a record's
// address can be handed over unchanged.
using PFNTHREAD = void (*)(std::uintptr_t arg);

// Flags of DosCreateThread: the thread starts running at once.
constexpr ULONG CREATE_READY = 0;

// The smallest stack a thread gets, whatever it asks for. Threads started
// here call into the desktop layer, which runs Qt code (settings files, text
// conversion, cross-thread sends) that needs far more than the few kilobytes
// older callers ask for, and sanitizer builds need several times more again.
// One MiB leaves a wide margin for both; a larger request is honoured.
constexpr ULONG kMinThreadStack = 1024 * 1024;

// Starts `proc(arg)` on a new thread that nobody has to join. The stack is
// `stackSize` bytes, raised to kMinThreadStack when smaller. `flags` must be
// CREATE_READY. On success the thread's identifier goes to *tid.
APIRET DosCreateThread(TID* tid, PFNTHREAD proc, std::uintptr_t arg, ULONG flags, ULONG stackSize);

// Actions of DosExit.
constexpr ULONG EXIT_THREAD = 0;
constexpr ULONG EXIT_PROCESS = 1;

// Ends the calling thread (EXIT_THREAD; the destructors of its stack frames
// run) or the whole process with `result` as its exit status (EXIT_PROCESS).
[[noreturn]] void DosExit(ULONG action, ULONG result);

// ---- Clock ----

struct DATETIME {
  UCHAR hours;       // 0-23, local time
  UCHAR minutes;     // 0-59
  UCHAR seconds;     // 0-60 (60 only in a leap second)
  UCHAR hundredths;  // 0-99
  UCHAR day;         // 1-31
  UCHAR month;       // 1-12
  USHORT year;       // e.g. 2024
  SHORT timezone;    // minutes that UTC is ahead of local time (west of UTC positive)
  UCHAR weekday;     // 0 Sunday to 6 Saturday
};

// Fills *dateTime with the current local date and time.
APIRET DosGetDateTime(DATETIME* dateTime);

// ---- Modules ----

// Any entry point, to be cast to its real type by the caller.
using PFN = void (*)();

// Loads the module `moduleName` from the file lib<name in lower case>.so,
// looked for in the absolute folders of the library search path only
// (LD_LIBRARY_PATH, the program's run path, the system folders): never in
// the current folder, and never by a name holding a slash. The file found
// first must be one that only the user or root could have put there (it and
// every folder above it theirs and writable by nobody else, see
// trusted_file.h); otherwise the load fails with ERROR_ACCESS_DENIED.
// Loading a module that is already loaded gives the same handle and counts
// one more use.
// On failure, when `failName` is not null, the name that could not be loaded
// is copied there, cut to failLen - 1 characters and terminated.
APIRET DosLoadModule(char* failName, ULONG failLen, const char* moduleName, HMODULE* module);

// A module whose entries are known by ordinal as well as by name carries a
// table of them: an exported array of this type under the C name
// `moduleOrdinals`, one row per entry giving its ordinal and its exported
// name, ended by a row whose ordinal is 0. For example:
//
//   extern "C" __attribute__((visibility("default")))
//   const MODULEORDINAL moduleOrdinals[] = {{1, "first"}, {2, "second"}, {0, nullptr}};
struct MODULEORDINAL {
  ULONG ordinal;
  const char* name;
};
constexpr const char* kModuleOrdinalsSymbol = "moduleOrdinals";

// Looks up an entry of `module`:
//   - by name: `ordinal` 0 and the entry's exported `name`;
//   - by ordinal: `name` null and an `ordinal` that the module's own table
//     lists; the address is the one its name gives;
//   - by both: the entry the ordinal gives, provided the table lists it under
//     that very name, so that a caller whose name and ordinal disagree learns
//     of it instead of getting either entry.
// A name and ordinal 0 that are both missing, or an empty name, give
// ERROR_INVALID_PARAMETER; an entry the module does not have (an unknown
// name, an ordinal its table does not list, any ordinal of a module without
// a table, a name the table gives another ordinal) gives
// ERROR_PROC_NOT_FOUND.
APIRET DosQueryProcAddr(HMODULE module, ULONG ordinal, const char* name, PFN* address);

// Counts one use of `module` less, unloading it after the last.
APIRET DosFreeModule(HMODULE module);

// ---- Programs ----

// Flags of DosExecPgm: the program runs beside the caller, which gets its
// process id and collects its end with DosWaitChild.
constexpr ULONG EXEC_ASYNCRESULT = 2;

struct RESULTCODES {
  ULONG codeTerminate;  // DosExecPgm: the process id; DosWaitChild: how it ended (TC_)
  ULONG codeResult;     // DosWaitChild: its exit status, or the signal that ended it
};

// How a program ended.
constexpr ULONG TC_EXIT = 0;         // it exited with codeResult
constexpr ULONG TC_KILLPROCESS = 3;  // a signal (codeResult) ended it

// Starts the program `name`, one of our own: it is looked for beside the
// running program and then in the installed programs' folder, never on
// PATH or in the current folder, and a name holding a slash is refused
// (ERROR_INVALID_NAME). `args` are its arguments, each ended by a zero
// character, with a second zero character after the last (for example
// "--window\0file.lnz\0\0"), or null for none; the program gets `name` as
// its own name, the caller's environment (`env` must be null) and its
// standard input, output and error, and no other open file. `flags` must
// be EXEC_ASYNCRESULT. ERROR_FILE_NOT_FOUND when no such program is in
// either folder; ERROR_ACCESS_DENIED, ERROR_BAD_FORMAT or
// ERROR_NOT_ENOUGH_MEMORY when the one found could not be started. On
// failure, when `failName` is not null, the program's path (or, when none
// was found, its name) is copied there, cut to failLen - 1 characters and
// terminated.
APIRET DosExecPgm(char* failName, LONG failLen, ULONG flags, const char* args, const char* env,
                  RESULTCODES* result, const char* name);

// Actions and options of DosWaitChild.
constexpr ULONG DCWA_PROCESS = 0;
constexpr ULONG DCWW_WAIT = 0;

// Waits until the program that DosExecPgm started as `pid` ends, and puts
// how it ended in *result and its id in *pidOut. `action` must be
// DCWA_PROCESS and `option` DCWW_WAIT. ERROR_WAIT_NO_CHILDREN when `pid`
// is no program of this process's that has not been waited for.
APIRET DosWaitChild(ULONG action, ULONG option, RESULTCODES* result, PID* pidOut, PID pid);
