// The hook chain: which hooks run, in which order, what a swallowing hook
// does to the rest, and how a hook set with its module reaches the other
// processes of the user.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos.h"
#include "platform/hooks.h"
#include "platform/tests/probe_hook.h"
#include "tests/support/peer_process.h"
#include "tests/support/run_as_nobody.h"
#include "tests/support/state_folder.h"

namespace {

constexpr HAB kHab = 7;

// Every test process gets a registry of its own, so tests run side by side
// (and the user's real desktop) never see each other's hooks; the peers
// inherit it.
PrivateStateFolder stateFolder;

// ---- Hooks of this process ----

// A log of hook calls shared by the recording hooks below.
std::vector<std::string> calls;

BOOL passA(HAB, QMSG*, ULONG) {
  calls.push_back("A");
  return FALSE;
}
BOOL passB(HAB, QMSG*, ULONG) {
  calls.push_back("B");
  return FALSE;
}
BOOL swallowS(HAB, QMSG*, ULONG) {
  calls.push_back("S");
  return TRUE;
}
BOOL rewriteR(HAB, QMSG* msg, ULONG) {
  calls.push_back("R");
  msg->msg = 0x1234;
  return FALSE;
}

PFN pfn(PFNINPUTHOOK hook) { return reinterpret_cast<PFN>(hook); }

QMSG charMessage() {
  QMSG msg{};
  msg.msg = 0x7A;
  return msg;
}

class HookChain : public ::testing::Test {
 protected:
  void TearDown() override {
    for (PFNINPUTHOOK hook : {passA, passB, swallowS, rewriteR})
      while (WinReleaseHook(kHab, NULLHANDLE, HK_INPUT, pfn(hook), NULLHANDLE) == TRUE) {
      }
    calls.clear();
  }
};

TEST_F(HookChain, EmptyChainPassesEverything) {
  QMSG msg = charMessage();
  EXPECT_EQ(callInputHooks(kHab, &msg, 1), FALSE);
  EXPECT_EQ(msg.msg, 0x7Au);
}

// Rows: hooks in the order they are set; the expected result and the calls
// made (the newest hook runs first, and a swallowing hook ends the walk).
TEST_F(HookChain, NewestFirstAndSwallowingEndsTheWalk) {
  struct Case {
    const char* name;
    std::vector<PFNINPUTHOOK> setInOrder;
    BOOL expectSwallowed;
    std::vector<std::string> expectCalls;
  } cases[] = {
      {"one passing hook", {passA}, FALSE, {"A"}},
      {"one swallowing hook", {swallowS}, TRUE, {"S"}},
      {"two passing hooks, newest first", {passA, passB}, FALSE, {"B", "A"}},
      {"swallowing hook set last hides the older", {passA, swallowS}, TRUE, {"S"}},
      {"swallowing hook set first runs after newer ones", {swallowS, passA, passB}, TRUE, {"B", "A", "S"}},
      {"the same hook twice runs twice", {passA, passA}, FALSE, {"A", "A"}},
  };
  for (const Case& c : cases) {
    for (PFNINPUTHOOK hook : c.setInOrder) ASSERT_EQ(WinSetHook(kHab, NULLHANDLE, HK_INPUT, pfn(hook), NULLHANDLE), TRUE);
    QMSG msg = charMessage();
    EXPECT_EQ(callInputHooks(kHab, &msg, 1), c.expectSwallowed) << c.name;
    EXPECT_EQ(calls, c.expectCalls) << c.name;
    TearDown();
  }
}

TEST_F(HookChain, HookSeesAndMayChangeTheMessage) {
  ASSERT_EQ(WinSetHook(kHab, NULLHANDLE, HK_INPUT, pfn(rewriteR), NULLHANDLE), TRUE);
  QMSG msg = charMessage();
  EXPECT_EQ(callInputHooks(kHab, &msg, 1), FALSE);
  EXPECT_EQ(msg.msg, 0x1234u);
}

TEST_F(HookChain, ReleaseRemovesOnlyTheNamedHook) {
  ASSERT_EQ(WinSetHook(kHab, NULLHANDLE, HK_INPUT, pfn(swallowS), NULLHANDLE), TRUE);
  ASSERT_EQ(WinSetHook(kHab, NULLHANDLE, HK_INPUT, pfn(passA), NULLHANDLE), TRUE);
  EXPECT_EQ(WinReleaseHook(kHab, NULLHANDLE, HK_INPUT, pfn(swallowS), NULLHANDLE), TRUE);
  QMSG msg = charMessage();
  EXPECT_EQ(callInputHooks(kHab, &msg, 1), FALSE);
  EXPECT_EQ(calls, std::vector<std::string>{"A"});
  EXPECT_EQ(WinReleaseHook(kHab, NULLHANDLE, HK_INPUT, pfn(swallowS), NULLHANDLE), FALSE) << "already released";
  EXPECT_EQ(WinReleaseHook(kHab, NULLHANDLE, HK_LOCKUP, pfn(passA), NULLHANDLE), FALSE) << "set as another type";
}

TEST_F(HookChain, BadSettingsAreRefused) {
  HMODULE probe = NULLHANDLE;
  ASSERT_EQ(DosLoadModule(nullptr, 0, "HOOKPROBE", &probe), NO_ERROR);
  struct Case {
    const char* name;
    HAB hab;
    HMQ hmq;
    LONG type;
    PFN proc;
    HMODULE module;
  } cases[] = {
      {"no anchor block", NULLHANDLE, NULLHANDLE, HK_INPUT, pfn(passA), NULLHANDLE},
      {"a queue instead of the system chain", kHab, 5, HK_INPUT, pfn(passA), NULLHANDLE},
      {"unknown hook type", kHab, NULLHANDLE, 2, pfn(passA), NULLHANDLE},
      {"no procedure", kHab, NULLHANDLE, HK_INPUT, nullptr, NULLHANDLE},
      {"unknown module", kHab, NULLHANDLE, HK_INPUT, pfn(passA), 99999},
      {"procedure outside the module", kHab, NULLHANDLE, HK_INPUT, pfn(passA), probe},
  };
  for (const Case& c : cases) EXPECT_EQ(WinSetHook(c.hab, c.hmq, c.type, c.proc, c.module), FALSE) << c.name;
  QMSG msg = charMessage();
  EXPECT_EQ(callInputHooks(kHab, &msg, 1), FALSE);
  EXPECT_TRUE(calls.empty());
  DosFreeModule(probe);
}

// While its hook is set the chain keeps the module loaded, even when the
// setter frees its own use first.
TEST_F(HookChain, ModuleStaysLoadedWhileItsHookIsSet) {
  HMODULE probe = NULLHANDLE;
  PFN entry = nullptr;
  ASSERT_EQ(DosLoadModule(nullptr, 0, "HOOKPROBE", &probe), NO_ERROR);
  ASSERT_EQ(DosQueryProcAddr(probe, 0, "probeInputHook", &entry), NO_ERROR);
  ASSERT_EQ(WinSetHook(kHab, NULLHANDLE, HK_INPUT, entry, probe), TRUE);
  EXPECT_EQ(DosFreeModule(probe), NO_ERROR);
  QMSG msg{};
  msg.msg = kProbeSwallowedMessage;
  EXPECT_EQ(callInputHooks(kHab, &msg, 1), TRUE);
  msg.msg = 0x7A;
  EXPECT_EQ(callInputHooks(kHab, &msg, 1), FALSE);
  EXPECT_EQ(WinReleaseHook(kHab, NULLHANDLE, HK_INPUT, entry, probe), TRUE);
  EXPECT_EQ(DosFreeModule(probe), ERROR_INVALID_HANDLE) << "the chain's use was the last";
}

HMODULE selfReleasingModule = NULLHANDLE;
PFN selfReleasingEntry = nullptr;

void releaseTheRunningHook() {
  WinReleaseHook(kHab, NULLHANDLE, HK_INPUT, selfReleasingEntry, selfReleasingModule);
}

// A hook may release itself while it runs, even when the chain's use of its
// module is the last: the module stays loaded until the hook has returned.
TEST_F(HookChain, HookReleasingItselfKeepsItsModuleUntilItReturns) {
  ASSERT_EQ(DosLoadModule(nullptr, 0, "HOOKPROBE", &selfReleasingModule), NO_ERROR);
  ASSERT_EQ(DosQueryProcAddr(selfReleasingModule, 0, "probeCallingHook", &selfReleasingEntry), NO_ERROR);
  PFN callbackAddress = nullptr;
  ASSERT_EQ(DosQueryProcAddr(selfReleasingModule, 0, "probeHookCallback", &callbackAddress), NO_ERROR);
  *reinterpret_cast<void (**)()>(callbackAddress) = releaseTheRunningHook;
  ASSERT_EQ(WinSetHook(kHab, NULLHANDLE, HK_INPUT, selfReleasingEntry, selfReleasingModule), TRUE);
  ASSERT_EQ(DosFreeModule(selfReleasingModule), NO_ERROR);
  QMSG msg{};
  msg.msg = kProbeSwallowedMessage;
  EXPECT_EQ(callInputHooks(kHab, &msg, 1), TRUE);
  EXPECT_EQ(WinReleaseHook(kHab, NULLHANDLE, HK_INPUT, selfReleasingEntry, selfReleasingModule), FALSE)
      << "released by itself";
  EXPECT_EQ(DosFreeModule(selfReleasingModule), ERROR_INVALID_HANDLE) << "unloaded once the hook returned";
}

// ---- Hooks of other processes ----


// A running hook_peer with pipes to its standard input and output, setting
// `entries` (comma-separated) of the module.
class Peer : public PeerProcess {
 public:
  Peer(const std::string& module, const std::string& mode, const std::string& libraryPath,
       const std::string& entries = "probeInputHook")
      : PeerProcess(HOOK_PEER_PATH, {module, entries, mode}, environmentWithLibraryPath(libraryPath)) {}
};

bool probeSwallowed(ULONG message = kProbeSwallowedMessage) {
  QMSG msg{};
  msg.msg = message;
  return callInputHooks(kHab, &msg, 1) == TRUE;
}

// A publisher that ended without a word is noticed at the next liveness
// check; this waits for that, giving up after five seconds.
bool probeSwallowedSettles(bool expected, ULONG message = kProbeSwallowedMessage) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (probeSwallowed(message) != expected && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return probeSwallowed(message) == expected;
}

// Holds the registry's table lock from a descriptor of its own, as another
// process of the user would, until it goes out of scope.
class TableHolder {
 public:
  TableHolder() {
    std::string registry = stateFolder.file("praxolin-hooks");
    fd_ = open(registry.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) {
      // No process here has used the registry yet: one use creates it.
      probeSwallowed();
      fd_ = open(registry.c_str(), O_RDWR | O_CLOEXEC);
    }
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    held_ = fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &lock) == 0;
  }
  ~TableHolder() {
    if (fd_ >= 0) close(fd_);
  }
  TableHolder(const TableHolder&) = delete;
  TableHolder& operator=(const TableHolder&) = delete;
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

// Rows: how the peer that set the hook goes away.
TEST(HookChainAcrossProcesses, HookRunsHereUntilItsSetterLetsGo) {
  struct Case {
    const char* name;
    const char* mode;
    bool kill;
  } cases[] = {
      {"setter releases its hook", "release", false},
      {"setter ends with its hook set", "exit", false},
      {"setter is killed", "exit", true},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(probeSwallowed()) << c.name << ": before the peer";
    Peer peer("HOOKPROBE", c.mode, PROBE_MODULE_DIR);
    ASSERT_EQ(peer.line(), "ready") << c.name;
    EXPECT_TRUE(probeSwallowed()) << c.name << ": while the peer holds the hook";
    QMSG other{};
    other.msg = 0x7A;
    EXPECT_EQ(callInputHooks(kHab, &other, 1), FALSE) << c.name << ": other messages pass";
    if (c.kill)
      peer.kill9();
    else
      peer.finish();
    EXPECT_TRUE(probeSwallowedSettles(false)) << c.name << ": after the peer let go";
  }
}

// A module file that someone else could have written is never loaded here,
// even though its setter loaded it while it was still private.
TEST(HookChainAcrossProcesses, ModuleWritableByOthersIsNotLoaded) {
  ScratchFolder folder;
  std::string copy = folder.file("libhookprobe.so");
  std::filesystem::copy_file(std::string(PROBE_MODULE_DIR) + "/libhookprobe.so", copy);
  struct Case {
    const char* name;
    mode_t mode;
  } cases[] = {
      {"writable by everyone", 0757},
      {"writable by the group", 0775},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(chmod(copy.c_str(), 0755), 0);
    Peer peer("HOOKPROBE", "release", folder.path());
    ASSERT_EQ(peer.line(), "ready") << c.name;
    ASSERT_EQ(chmod(copy.c_str(), c.mode), 0);
    // Give the registry time to be read; the hook must still not run here.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(probeSwallowed()) << c.name;
    peer.finish();
  }
  // The same file, made private again, is accepted: the refusal above was
  // about the mode and nothing else.
  ASSERT_EQ(chmod(copy.c_str(), 0755), 0);
  Peer peer("HOOKPROBE", "release", folder.path());
  ASSERT_EQ(peer.line(), "ready");
  EXPECT_TRUE(probeSwallowedSettles(true));
  peer.finish();
}

// A process that holds the registry's table lock and does not let go must
// not hang the others: a program that sets a hook for everyone gives up
// after a few seconds, and the hook is refused rather than silently kept to
// itself.
TEST(HookChainAcrossProcesses, StuckRegistryHolderRefusesTheHookInTime) {
  {
    TableHolder holder;
    ASSERT_TRUE(holder.held());
    Peer peer("HOOKPROBE", "release", PROBE_MODULE_DIR);
    EXPECT_EQ(peer.line(), "failed");
    EXPECT_EQ(peer.finish(), 0);
  }
  Peer peer("HOOKPROBE", "release", PROBE_MODULE_DIR);
  EXPECT_EQ(peer.line(), "ready") << "with the holder gone the registry takes hooks again";
  EXPECT_TRUE(probeSwallowedSettles(true));
  peer.finish();
}

// A process that withdraws its hook while another holds the registry's
// table cannot clear its entry, and lives on: the hook must stop running
// here all the same, and its entry must be free for others again.
TEST(HookChainAcrossProcesses, HookWithdrawnWhileTheTableIsHeldLeavesAlthoughItsSetterLives) {
  Peer setter("HOOKPROBE", "exit", PROBE_MODULE_DIR);
  ASSERT_EQ(setter.line(), "ready");
  ASSERT_TRUE(probeSwallowedSettles(true));
  {
    TableHolder holder;
    ASSERT_TRUE(holder.held());
    setter.send("release");
    ASSERT_EQ(setter.line(), "released");
  }
  EXPECT_TRUE(probeSwallowedSettles(false)) << "the withdrawn hook still runs while its setter lives";
  Peer other("HOOKPROBE", "release", PROBE_MODULE_DIR, "probeSecondHook");
  ASSERT_EQ(other.line(), "ready");
  EXPECT_TRUE(probeSwallowedSettles(true, kProbeSecondMessage)) << "a hook published afterwards";
  EXPECT_FALSE(probeSwallowed()) << "and the withdrawn one stays gone";
  EXPECT_EQ(other.finish(), 0);
  EXPECT_EQ(setter.finish(), 0);
}

// A process that sets two hooks publishes both: each runs here, and both
// leave when it releases them, while it lives on.
TEST(HookChainAcrossProcesses, TwoHooksOfOneProcessBothRunHere) {
  Peer setter("HOOKPROBE", "exit", PROBE_MODULE_DIR, "probeInputHook,probeSecondHook");
  ASSERT_EQ(setter.line(), "ready");
  EXPECT_TRUE(probeSwallowedSettles(true, kProbeSwallowedMessage)) << "the first hook";
  EXPECT_TRUE(probeSwallowedSettles(true, kProbeSecondMessage)) << "the second hook";
  setter.send("release");
  ASSERT_EQ(setter.line(), "released");
  EXPECT_TRUE(probeSwallowedSettles(false, kProbeSwallowedMessage)) << "the first hook";
  EXPECT_TRUE(probeSwallowedSettles(false, kProbeSecondMessage)) << "the second hook";
  EXPECT_EQ(setter.finish(), 0);
}

// The registry file cut short under the processes that map it (by hand, or
// by a program of the user gone wrong): the next message a reader takes
// must not kill it, and the registry must go on carrying hooks for all.
TEST(HookChainAcrossProcesses, RegistryCutShortUnderItsReadersKeepsWorking) {
  {
    Peer first("HOOKPROBE", "release", PROBE_MODULE_DIR);
    ASSERT_EQ(first.line(), "ready");
    ASSERT_TRUE(probeSwallowedSettles(true));
    ASSERT_EQ(truncate(stateFolder.file("praxolin-hooks").c_str(), 0), 0);
    EXPECT_FALSE(probeSwallowed()) << "the entries went with the file's pages";
    first.finish();
  }
  Peer second("HOOKPROBE", "release", PROBE_MODULE_DIR);
  ASSERT_EQ(second.line(), "ready");
  EXPECT_TRUE(probeSwallowedSettles(true)) << "a hook published afterwards reaches this process";
  second.finish();
  EXPECT_TRUE(probeSwallowedSettles(false));
}

}  // namespace

