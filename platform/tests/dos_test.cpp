// Threads, the clock and module loading.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <pthread.h>
#include <string>

#include "platform/dos.h"
#include "platform/profile.h"
#include "tests/support/peer_process.h"
#include "tests/support/run_as_nobody.h"

namespace {

// ---- Threads ----

struct ThreadReport {
  std::mutex lock;
  std::condition_variable done;
  bool finished = false;
  bool profileWorked = false;
  size_t stackSize = 0;
  std::string profilePath;
};

// Uses the layer the way the editor's loader thread does (a profile read),
// and notes how much stack it was given.
void loaderLikeThread(std::uintptr_t arg) {
  auto* report = reinterpret_cast<ThreadReport*>(arg);
  pthread_attr_t attributes;
  size_t stack = 0;
  if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
  }
  HINI hini = PrfOpenProfile(0, report->profilePath.c_str());
  std::array<unsigned char, 16> value{1, 2, 3};
  ULONG size = 16;
  bool worked = hini != NULLHANDLE && PrfWriteProfileData(hini, "PRAXOLIN", "WindowPos", value.data(), 16) == TRUE &&
                PrfQueryProfileData(hini, "PRAXOLIN", "WindowPos", value.data(), &size) == TRUE;
  PrfCloseProfile(hini);
  std::lock_guard guard(report->lock);
  report->stackSize = stack;
  report->profileWorked = worked;
  report->finished = true;
  report->done.notify_all();
}

TEST(DosThread, TinyStackIsRaisedAndLayerCallsRun) {
  ScratchFolder folder;
  ThreadReport report;
  report.profilePath = folder.file("saver.ini");
  TID tid = 0;
  ASSERT_EQ(DosCreateThread(&tid, loaderLikeThread, reinterpret_cast<std::uintptr_t>(&report), CREATE_READY, 8192),
            NO_ERROR);
  EXPECT_NE(tid, 0u);
  std::unique_lock guard(report.lock);
  report.done.wait(guard, [&] { return report.finished; });
  EXPECT_TRUE(report.profileWorked);
  EXPECT_GE(report.stackSize, kMinThreadStack);
}

void exitEarly(std::uintptr_t arg) {
  auto* reached = reinterpret_cast<std::atomic<int>*>(arg);
  struct Sentinel {
    std::atomic<int>* reached;
    ~Sentinel() { reached->store(2); }
  } sentinel{reached};
  reached->store(1);
  DosExit(EXIT_THREAD, 0);
  reached->store(99);  // never reached: DosExit does not return
}

TEST(DosThread, ExitEndsOnlyTheThreadAndUnwindsIt) {
  std::atomic<int> reached{0};
  TID tid = 0;
  ASSERT_EQ(DosCreateThread(&tid, exitEarly, reinterpret_cast<std::uintptr_t>(&reached), CREATE_READY, 0), NO_ERROR);
  while (reached.load() < 2) std::this_thread::yield();
  EXPECT_EQ(reached.load(), 2);
}

TEST(DosThread, DistinctIdsAndBadArgumentsRefused) {
  TID first = 0, second = 0;
  auto nothing = [](std::uintptr_t) {};
  ASSERT_EQ(DosCreateThread(&first, nothing, 0, CREATE_READY, 0), NO_ERROR);
  ASSERT_EQ(DosCreateThread(&second, nothing, 0, CREATE_READY, 0), NO_ERROR);
  EXPECT_NE(first, second);
  TID unused = 0;
  EXPECT_EQ(DosCreateThread(nullptr, nothing, 0, CREATE_READY, 0), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosCreateThread(&unused, nullptr, 0, CREATE_READY, 0), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosCreateThread(&unused, nothing, 0, 1, 0), ERROR_INVALID_PARAMETER);
}

// ---- Clock ----

TEST(DosClock, DateTimeMatchesTheSystemClock) {
  DATETIME dt{};
  time_t before = time(nullptr);
  ASSERT_EQ(DosGetDateTime(&dt), NO_ERROR);
  time_t after = time(nullptr);
  struct tm local {};
  localtime_r(&before, &local);
  EXPECT_LT(dt.hours, 24);
  EXPECT_LT(dt.minutes, 60);
  EXPECT_LE(dt.seconds, 60);
  EXPECT_LT(dt.hundredths, 100);
  EXPECT_EQ(dt.weekday, local.tm_wday);
  EXPECT_EQ(dt.year, local.tm_year + 1900);
  EXPECT_EQ(dt.month, local.tm_mon + 1);
  EXPECT_EQ(dt.day, local.tm_mday);
  EXPECT_EQ(dt.timezone, -local.tm_gmtoff / 60);
  // The reported time lies between the two readings (to the second).
  long reported = dt.hours * 3600L + dt.minutes * 60L + dt.seconds;
  struct tm lateLocal {};
  localtime_r(&after, &lateLocal);
  long low = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
  long high = lateLocal.tm_hour * 3600L + lateLocal.tm_min * 60L + lateLocal.tm_sec;
  if (high >= low) {  // skip the check across midnight
    EXPECT_GE(reported, low);
    EXPECT_LE(reported, high);
  }
  EXPECT_EQ(DosGetDateTime(nullptr), ERROR_INVALID_PARAMETER);
}

TEST(DosClock, HundredthsChange) {
  DATETIME first{};
  DosGetDateTime(&first);
  DATETIME now = first;
  // Hundredths advance within a second; the loop ends as soon as the clock
  // moves, so it waits at most about ten milliseconds.
  while (now.hundredths == first.hundredths && now.seconds == first.seconds) DosGetDateTime(&now);
  EXPECT_TRUE(now.hundredths != first.hundredths || now.seconds != first.seconds);
}

// ---- Modules ----
// The CTest entry puts the folder of libsvcprobe.so on LD_LIBRARY_PATH
// together with an empty and a "." entry, which the loader itself would take
// as the current folder.

using ProbeFn = int (*)();

TEST(DosModule, FoundOnSearchPathLookedUpAndFreed) {
  HMODULE module = NULLHANDLE;
  char failName[32] = "untouched";
  ASSERT_EQ(DosLoadModule(failName, sizeof failName, "SVCPROBE", &module), NO_ERROR);
  EXPECT_NE(module, NULLHANDLE);
  PFN entry = nullptr;
  ASSERT_EQ(DosQueryProcAddr(module, 0, "probeAnswer", &entry), NO_ERROR);
  EXPECT_EQ(reinterpret_cast<ProbeFn>(entry)(), 4242);

  HMODULE again = NULLHANDLE;
  ASSERT_EQ(DosLoadModule(nullptr, 0, "svcprobe", &again), NO_ERROR);
  EXPECT_EQ(again, module) << "a loaded module keeps its handle";
  EXPECT_EQ(DosFreeModule(again), NO_ERROR);
  EXPECT_EQ(DosQueryProcAddr(module, 0, "probeAnswer", &entry), NO_ERROR) << "one use is left";
  EXPECT_EQ(DosFreeModule(module), NO_ERROR);
  EXPECT_EQ(DosFreeModule(module), ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosQueryProcAddr(module, 0, "probeAnswer", &entry), ERROR_INVALID_HANDLE);
}

TEST(DosModule, LookUpFailures) {
  HMODULE module = NULLHANDLE;
  ASSERT_EQ(DosLoadModule(nullptr, 0, "SVCPROBE", &module), NO_ERROR);
  PFN entry = nullptr;
  struct Case {
    const char* name;
    ULONG ordinal;
    const char* entryName;
    APIRET expect;
  } cases[] = {
      {"unknown entry", 0, "noSuchEntry", ERROR_PROC_NOT_FOUND},
      {"neither name nor ordinal", 0, nullptr, ERROR_INVALID_PARAMETER},
      {"empty name", 0, "", ERROR_INVALID_PARAMETER},
      {"empty name with an ordinal", 1, "", ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) EXPECT_EQ(DosQueryProcAddr(module, c.ordinal, c.entryName, &entry), c.expect) << c.name;
  DosFreeModule(module);
}

// Rows: look-ups by ordinal, alone and together with a name, in SVCPROBE,
// whose table lists probeAnswer as 1, a name it does not export as 2 and
// probeOther as 3. What an ordinal finds is what its name finds; anything
// else leaves the address as it was.
TEST(DosModule, EntriesByOrdinal) {
  HMODULE module = NULLHANDLE;
  ASSERT_EQ(DosLoadModule(nullptr, 0, "SVCPROBE", &module), NO_ERROR);
  struct Case {
    const char* name;
    ULONG ordinal;
    const char* entryName;
    APIRET expect;
    const char* sameAs;  // the entry whose address it gives
  } cases[] = {
      {"first ordinal", 1, nullptr, NO_ERROR, "probeAnswer"},
      {"ordinal after a gap", 3, nullptr, NO_ERROR, "probeOther"},
      {"ordinal with its own name", 3, "probeOther", NO_ERROR, "probeOther"},
      {"ordinal with another entry's name", 3, "probeAnswer", ERROR_PROC_NOT_FOUND, nullptr},
      {"ordinal with a name the module lacks", 1, "noSuchEntry", ERROR_PROC_NOT_FOUND, nullptr},
      {"ordinal whose name is not exported", 2, nullptr, ERROR_PROC_NOT_FOUND, nullptr},
      {"ordinal past the table", 4, nullptr, ERROR_PROC_NOT_FOUND, nullptr},
      {"largest ordinal", 0xFFFFFFFF, nullptr, ERROR_PROC_NOT_FOUND, nullptr},
  };
  for (const Case& c : cases) {
    PFN untouched = reinterpret_cast<PFN>(&DosFreeModule);
    PFN entry = untouched;
    EXPECT_EQ(DosQueryProcAddr(module, c.ordinal, c.entryName, &entry), c.expect) << c.name;
    PFN byName = nullptr;
    if (c.sameAs != nullptr) {
      ASSERT_EQ(DosQueryProcAddr(module, 0, c.sameAs, &byName), NO_ERROR) << c.name;
      EXPECT_EQ(entry, byName) << c.name;
    } else {
      EXPECT_EQ(entry, untouched) << c.name;
    }
  }
  PFN first = nullptr;
  ASSERT_EQ(DosQueryProcAddr(module, 1, nullptr, &first), NO_ERROR);
  EXPECT_EQ(reinterpret_cast<ProbeFn>(first)(), 4242);
  DosFreeModule(module);
}

// A module without a table has no ordinals, although the library it depends
// on has a table and the dynamic loader would find that one first.
TEST(DosModule, NoOrdinalsWithoutATableOfItsOwn) {
  HMODULE module = NULLHANDLE;
  ASSERT_EQ(DosLoadModule(nullptr, 0, "SVCDEPENDENT", &module), NO_ERROR);
  PFN entry = nullptr;
  ASSERT_EQ(DosQueryProcAddr(module, 0, "probeDependentAnswer", &entry), NO_ERROR);
  EXPECT_EQ(reinterpret_cast<ProbeFn>(entry)(), 4243);
  for (ULONG ordinal : {1u, 3u}) {
    entry = nullptr;
    EXPECT_EQ(DosQueryProcAddr(module, ordinal, nullptr, &entry), ERROR_PROC_NOT_FOUND) << "ordinal " << ordinal;
    EXPECT_EQ(entry, nullptr) << "ordinal " << ordinal;
  }
  DosFreeModule(module);
}

// A copy of the probe module lies in the current folder under names the
// search path does not otherwise offer; every way of reaching it is refused
// and the name that failed is reported.
TEST(DosModule, NeverLoadedFromTheCurrentFolder) {
  ScratchFolder folder;
  std::string probe = std::string(PROBE_MODULE_DIR) + "/libsvcprobe.so";
  std::filesystem::copy_file(probe, folder.file("libcwdonly.so"));
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
  struct Case {
    const char* name;
    const char* module;
    APIRET expect;
  } cases[] = {
      {"plain name only in the current folder", "CWDONLY", ERROR_MOD_NOT_FOUND},
      {"explicit relative path", "./libcwdonly.so", ERROR_INVALID_NAME},
      {"absolute path", "/tmp/libcwdonly", ERROR_INVALID_NAME},
      {"parent reference", "..", ERROR_INVALID_NAME},
      {"empty name", "", ERROR_INVALID_NAME},
  };
  for (const Case& c : cases) {
    HMODULE module = 12345;
    char failName[64];
    std::memset(failName, 'x', sizeof failName);
    EXPECT_EQ(DosLoadModule(failName, sizeof failName, c.module, &module), c.expect) << c.name;
    EXPECT_STREQ(failName, c.module) << c.name;
    EXPECT_EQ(module, 12345u) << c.name;
  }
  ASSERT_EQ(chdir(previous), 0);
}

TEST(DosModule, FailingNameIsCutToTheBuffer) {
  HMODULE module = NULLHANDLE;
  char failName[8];
  std::memset(failName, 'x', sizeof failName);
  EXPECT_EQ(DosLoadModule(failName, 5, "NOSUCHMODULE", &module), ERROR_MOD_NOT_FOUND);
  EXPECT_STREQ(failName, "NOSU");
  EXPECT_EQ(failName[5], 'x') << "nothing is written past the given length";
  EXPECT_EQ(DosLoadModule(nullptr, 0, "NOSUCHMODULE", &module), ERROR_MOD_NOT_FOUND);
}

// What DosLoadModule returns in a process whose library search path is
// `folder` alone.
std::string loadResultWithSearchPath(const std::string& folder) {
  std::vector<std::string> env;
  for (const std::string& e : currentEnvironment())
    if (e.rfind("LD_LIBRARY_PATH=", 0) != 0) env.push_back(e);
  env.push_back("LD_LIBRARY_PATH=" + folder);
  PeerProcess peer(MODULE_PEER_PATH, {"SVCPROBE"}, env);
  std::string result = peer.line();
  peer.finish();
  return result;
}

// Rows: where the module file lies and whose it is. Loading a module runs
// its code, so only a file that nobody but the user and root could have put
// in place is loaded: the file and every folder above it theirs and
// writable by nobody else, or sticky like /tmp.
TEST(DosModule, OnlyFromFilesNobodyElseCouldHavePlaced) {
  struct Case {
    const char* name;
    mode_t parentMode;  // the folder above the module's folder
    uid_t parentOwner;  // 0: the user's own (root, when root runs the test)
    mode_t folderMode;
    mode_t fileMode;
    uid_t fileOwner;
    APIRET expect;
  } cases[] = {
      {"private folders, private file", 0755, 0, 0755, 0755, 0, NO_ERROR},
      {"sticky folder above, like /tmp", 01777, 0, 0755, 0755, 0, NO_ERROR},
      {"folder anyone can write", 0755, 0, 0777, 0755, 0, ERROR_ACCESS_DENIED},
      {"folder the group can write", 0755, 0, 0775, 0755, 0, ERROR_ACCESS_DENIED},
      {"folder only others can write", 0755, 0, 0757, 0755, 0, ERROR_ACCESS_DENIED},
      {"folder above anyone can write", 0777, 0, 0755, 0755, 0, ERROR_ACCESS_DENIED},
      {"folder above only others can write", 0757, 0, 0755, 0755, 0, ERROR_ACCESS_DENIED},
      {"folder above of another user", 0755, 65534, 0755, 0755, 0, ERROR_ACCESS_DENIED},
      {"sticky folder above of another user", 01777, 65534, 0755, 0755, 0, ERROR_ACCESS_DENIED},
      {"file the group can write", 0755, 0, 0755, 0775, 0, ERROR_ACCESS_DENIED},
      {"file of another user", 0755, 0, 0755, 0755, 65534, ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    // Only root can give a file away.
    if ((c.fileOwner != 0 || c.parentOwner != 0) && geteuid() != 0) continue;
    ScratchFolder scratch;
    std::string parent = scratch.file("parent");
    std::string folder = parent + "/modules";
    std::string file = folder + "/libsvcprobe.so";
    ASSERT_EQ(mkdir(parent.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    std::filesystem::copy_file(std::string(PROBE_MODULE_DIR) + "/libsvcprobe.so", file);
    if (c.fileOwner != 0) {
      ASSERT_EQ(chown(file.c_str(), c.fileOwner, c.fileOwner), 0);
    }
    ASSERT_EQ(chmod(file.c_str(), c.fileMode), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
    if (c.parentOwner != 0) {
      ASSERT_EQ(chown(parent.c_str(), c.parentOwner, c.parentOwner), 0);
    }
    ASSERT_EQ(chmod(parent.c_str(), c.parentMode), 0);
    EXPECT_EQ(loadResultWithSearchPath(folder), std::to_string(c.expect)) << c.name;
  }
}

}  // namespace


// ---- Programs ----

// What a program that DosExecPgm started ended with.
struct Ended {
  APIRET started;
  APIRET waited;
  ULONG how;
  ULONG status;
};

Ended runAndWait(const char* args, const char* name) {
  RESULTCODES codes{};
  Ended ended{DosExecPgm(nullptr, 0, EXEC_ASYNCRESULT, args, nullptr, &codes, name), ERROR_INVALID_PARAMETER, 99, 99};
  if (ended.started != NO_ERROR) return ended;
  const PID pid = codes.codeTerminate;
  PID which = 0;
  ended.waited = DosWaitChild(DCWA_PROCESS, DCWW_WAIT, &codes, &which, pid);
  EXPECT_EQ(which, pid);
  ended.how = codes.codeTerminate;
  ended.status = codes.codeResult;
  return ended;
}

// module_peer lies beside this test program, where DosExecPgm looks first.
// It ends with status 0 when it gets one argument and 2 otherwise, so its
// status shows how the arguments arrived.
TEST(DosProgram, StartsOneOfOursBesideThisProgramWithItsArguments) {
  struct Case {
    const char* name;
    std::string args;  // the string's own zero ends the list
    ULONG status;
  } cases[] = {
      {"one argument", std::string("NOSUCHMODULE") + '\0', 0},
      {"two arguments", std::string("one") + '\0' + "two words" + '\0', 2},
      {"none", "", 2},
  };
  for (const Case& c : cases) {
    const Ended ended = runAndWait(c.args.c_str(), "module_peer");
    EXPECT_EQ(ended.started, NO_ERROR) << c.name;
    EXPECT_EQ(ended.waited, NO_ERROR) << c.name;
    EXPECT_EQ(ended.how, TC_EXIT) << c.name;
    EXPECT_EQ(ended.status, c.status) << c.name;
  }
}

// A program is never taken from the current folder or PATH, nor by a path.
TEST(DosProgram, NeverStartedFromTheCurrentFolderPathOrAPath) {
  ScratchFolder folder;
  const std::string program = folder.file("cwdonly");
  std::filesystem::copy_file(MODULE_PEER_PATH, program);
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
  const std::string pathBefore = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", folder.path().c_str(), 1);
  struct Case {
    const char* name;
    const char* program;
    APIRET expect;
  } cases[] = {
      {"only in the current folder and on PATH", "cwdonly", ERROR_FILE_NOT_FOUND},
      {"relative path", "./cwdonly", ERROR_INVALID_NAME},
      {"absolute path", "/bin/true", ERROR_INVALID_NAME},
      {"empty name", "", ERROR_INVALID_NAME},
  };
  for (const Case& c : cases) {
    RESULTCODES codes{12345, 0};
    char failName[64];
    std::memset(failName, 'x', sizeof failName);
    EXPECT_EQ(DosExecPgm(failName, sizeof failName, EXEC_ASYNCRESULT, nullptr, nullptr, &codes, c.program),
              c.expect)
        << c.name;
    EXPECT_STREQ(failName, c.program) << c.name;
    EXPECT_EQ(codes.codeTerminate, 12345u) << c.name;
  }
  setenv("PATH", pathBefore.c_str(), 1);
  ASSERT_EQ(chdir(previous), 0);
}

TEST(DosProgram, WaitingForNoProgramOfOursFails) {
  RESULTCODES codes{};
  PID which = 0;
  EXPECT_EQ(DosWaitChild(DCWA_PROCESS, DCWW_WAIT, &codes, &which, 1), ERROR_WAIT_NO_CHILDREN) << "init is not ours";
  ASSERT_EQ(DosExecPgm(nullptr, 0, EXEC_ASYNCRESULT, nullptr, nullptr, &codes, "module_peer"), NO_ERROR);
  const PID pid = codes.codeTerminate;
  ASSERT_EQ(DosWaitChild(DCWA_PROCESS, DCWW_WAIT, &codes, &which, pid), NO_ERROR);
  EXPECT_EQ(DosWaitChild(DCWA_PROCESS, DCWW_WAIT, &codes, &which, pid), ERROR_WAIT_NO_CHILDREN)
      << "a program is waited for once";
  EXPECT_EQ(DosExecPgm(nullptr, 0, 0, nullptr, nullptr, &codes, "module_peer"), ERROR_INVALID_PARAMETER)
      << "only EXEC_ASYNCRESULT";
}
