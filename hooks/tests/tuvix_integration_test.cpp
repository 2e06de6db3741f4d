// TUVIX with the real desktop layer: a stand-in for the screen saver loads
// the built library by its module name, installs the hooks, receives the
// lockup notice in its queue, has keystrokes swallowed and let through, and
// sees the second lockup undone with the password it handed over.
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "hooks/tuvix.h"
#include "platform/desktop_profile.h"
#include "platform/dos.h"
#include "platform/hooks.h"
#include "platform/lockup.h"
#include "platform/pmwin.h"
#include "platform/tests/probe_hook.h"
#include "tests/support/peer_process.h"
#include "tests/support/run_as_nobody.h"
#include "tests/support/state_folder.h"
#include "tests/support/x_session.h"

namespace {

constexpr ULONG kSentinel = WM_USER + 500;

// The exports, looked up as the screen saver would.
struct Tuvix {
  HMODULE module = NULLHANDLE;
  BOOL (*initLockupHook)(HAB, HMQ, ULONG) = nullptr;
  BOOL (*setLockupHook)(const char*, USHORT) = nullptr;
  BOOL (*initInputHook)() = nullptr;
  void (*releaseInputHook)() = nullptr;
  void (*unSetLockup)() = nullptr;
  void (*releaseLockupHook)() = nullptr;

  template <typename F>
  bool find(const char* name, F* out) {
    PFN address = nullptr;
    if (DosQueryProcAddr(module, 0, name, &address) != NO_ERROR) return false;
    *out = reinterpret_cast<F>(address);
    return true;
  }
  bool load() {
    char failName[32] = {};
    return DosLoadModule(failName, sizeof failName, TUVIX_MODULE_NAME, &module) == NO_ERROR &&
           find("initLockupHook", &initLockupHook) && find("setLockupHook", &setLockupHook) &&
           find("initInputHook", &initInputHook) && find("releaseInputHook", &releaseInputHook) &&
           find("unSetLockup", &unSetLockup) && find("releaseLockupHook", &releaseLockupHook);
  }
};

// Takes messages until the sentinel this function posts itself, so it never
// waits for a message that does not come. Returns what came before it.
std::vector<QMSG> drain(HAB hab, HMQ hmq) {
  WinPostQueueMsg(hmq, kSentinel, nullptr, nullptr);
  std::vector<QMSG> seen;
  QMSG msg{};
  while (WinGetMsg(hab, &msg, NULLHANDLE, 0, 0) && msg.msg != kSentinel) seen.push_back(msg);
  return seen;
}

size_t countOf(const std::vector<QMSG>& messages, ULONG id) {
  size_t n = 0;
  for (const QMSG& m : messages) n += m.msg == id;
  return n;
}

// The profile line that sets `password` as the desktop's lockup password,
// hashed as praxolin-desktop-password does (the desktop takes no other cost).
std::string passwordLine(const char* password) {
  char hash[crypto_pwhash_STRBYTES];
  if (sodium_init() < 0 ||
      crypto_pwhash_str(hash, password, std::strlen(password), kLockupHashOpsLimit, kLockupHashMemLimit) != 0)
    return "";
  return std::string("Password=") + hash + "\n";
}

// State files of this program's own, which its peers inherit. One folder
// serves every test of the program: like any program, this one finds the
// user's state folder once, the hook registry at its first use and the
// library's area when the library is loaded, and keeps them while it runs.
PrivateStateFolder stateFolder;

class TuvixWithLayer : public ::testing::Test {
 protected:
  ScratchFolder folder;
  HAB hab = NULLHANDLE;
  HMQ hmq = NULLHANDLE;
  Tuvix tuvix;

  void SetUp() override {
    // In a folder of the user's own: the scratch folder is open to all.
    const std::string config = folder.file("config");
    mkdir(config.c_str(), 0700);
    std::string profile = config + "/desktop.ini";
    std::ofstream(profile) << "[Lockup]\n" << passwordLine("swordfish");
    chmod(profile.c_str(), 0600);
    setenv("PRAXOLIN_DESKTOP_PROFILE", profile.c_str(), 1);
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_NE(hmq, NULLHANDLE);
    ASSERT_TRUE(tuvix.load());
    // The library, and its shared area with it, may have stayed loaded
    // since an earlier test (a peer's input hook loads it here too): start
    // from the values a freshly loaded library has.
    tuvix.unSetLockup();
    tuvix.releaseInputHook();
    tuvix.setLockupHook(nullptr, 0);
  }
  void TearDown() override {
    // Takes down hooks that a failed test left set (nothing otherwise), so
    // that they cannot act on the next test with this test's queue.
    if (tuvix.releaseLockupHook != nullptr) tuvix.releaseLockupHook();
    WinUnlockSystem(hab, "swordfish");
    DosFreeModule(tuvix.module);
    WinDestroyMsgQueue(hmq);
  }
};

TEST_F(TuvixWithLayer, ScreenSaverSequence) {
  ASSERT_EQ(tuvix.initLockupHook(hab, hmq, 0), TRUE);
  ASSERT_EQ(tuvix.setLockupHook("swordfish", 0), TRUE);

  // Before any lockup keystrokes pass.
  WinPostQueueMsg(hmq, WM_CHAR, nullptr, nullptr);
  EXPECT_EQ(countOf(drain(hab, hmq), WM_CHAR), 1u);

  // The first lockup: exactly one notice, with the anchor block and frame.
  ASSERT_EQ(WinLockupSystem(hab), TRUE);
  std::vector<QMSG> afterLockup = drain(hab, hmq);
  ASSERT_EQ(countOf(afterLockup, WM_LOCKUPSTARTED), 1u);
  QMSG notice{};
  for (const QMSG& m : afterLockup)
    if (m.msg == WM_LOCKUPSTARTED) notice = m;
  EXPECT_EQ(reinterpret_cast<HAB>(notice.mp1), hab);
  HWND frame = reinterpret_cast<HWND>(notice.mp2);
  RECTL rect{};
  EXPECT_EQ(WinQueryWindowRect(frame, &rect), TRUE) << "the notice names the live lockup frame";

  // Keystrokes are swallowed, other messages are not.
  WinPostQueueMsg(hmq, WM_CHAR, nullptr, nullptr);
  WinPostQueueMsg(hmq, WM_USER + 1, nullptr, nullptr);
  std::vector<QMSG> blocked = drain(hab, hmq);
  EXPECT_EQ(countOf(blocked, WM_CHAR), 0u);
  EXPECT_EQ(countOf(blocked, WM_USER + 1), 1u);

  // releaseInputHook lets them through, initInputHook swallows them again.
  tuvix.releaseInputHook();
  WinPostQueueMsg(hmq, WM_CHAR, nullptr, nullptr);
  EXPECT_EQ(countOf(drain(hab, hmq), WM_CHAR), 1u);
  tuvix.initInputHook();
  WinPostQueueMsg(hmq, WM_CHAR, nullptr, nullptr);
  EXPECT_EQ(countOf(drain(hab, hmq), WM_CHAR), 0u);

  // The second lockup is undone at once with the stored password.
  ASSERT_EQ(WinLockupSystem(hab), TRUE);
  EXPECT_EQ(countOf(drain(hab, hmq), WM_LOCKUPSTARTED), 0u);
  EXPECT_EQ(WinQueryWindowRect(frame, &rect), FALSE) << "unlocked: the frame is gone";

  // After unSetLockup the next lockup notifies again.
  tuvix.unSetLockup();
  ASSERT_EQ(WinLockupSystem(hab), TRUE);
  EXPECT_EQ(countOf(drain(hab, hmq), WM_LOCKUPSTARTED), 1u);

  tuvix.releaseLockupHook();
  tuvix.releaseInputHook();
  // With the hooks released, nothing is swallowed even when blocked again.
  tuvix.initInputHook();
  WinPostQueueMsg(hmq, WM_CHAR, nullptr, nullptr);
  EXPECT_EQ(countOf(drain(hab, hmq), WM_CHAR), 1u);
}

TEST_F(TuvixWithLayer, WrongStoredPasswordLeavesTheDesktopLocked) {
  ASSERT_EQ(tuvix.initLockupHook(hab, hmq, 0), TRUE);
  tuvix.setLockupHook("not the one", 0);
  ASSERT_EQ(WinLockupSystem(hab), TRUE);
  std::vector<QMSG> first = drain(hab, hmq);
  ASSERT_EQ(countOf(first, WM_LOCKUPSTARTED), 1u);
  HWND frame = reinterpret_cast<HWND>(first.back().mp2);
  ASSERT_EQ(WinLockupSystem(hab), TRUE);
  RECTL rect{};
  EXPECT_EQ(WinQueryWindowRect(frame, &rect), TRUE) << "still locked";
  tuvix.releaseLockupHook();
}

// The exports as the library's users number them: each ordinal gives the
// address its name gives, alone and together with that name.
TEST_F(TuvixWithLayer, EachOrdinalGivesTheEntryOfItsName) {
  struct Export {
    const char* name;
    ULONG ordinal;
    ULONG headerOrdinal;
  } exports[] = {
      {"unSetLockup", 1, TUVIX_ORD_UNSETLOCKUP},
      {"setLockupHook", 2, TUVIX_ORD_SETLOCKUPHOOK},
      {"initInputHook", 3, TUVIX_ORD_INITINPUTHOOK},
      {"initLockupHook", 4, TUVIX_ORD_INITLOCKUPHOOK},
      {"releaseInputHook", 5, TUVIX_ORD_RELEASEINPUTHOOK},
      {"releaseLockupHook", 6, TUVIX_ORD_RELEASELOCKUPHOOK},
      {"InputHook", 7, TUVIX_ORD_INPUTHOOK},
      {"LockupHook", 8, TUVIX_ORD_LOCKUPHOOK},
  };
  for (const Export& e : exports) {
    EXPECT_EQ(e.headerOrdinal, e.ordinal) << e.name << " in tuvix.h";
    PFN byName = nullptr, byOrdinal = nullptr, byBoth = nullptr;
    ASSERT_EQ(DosQueryProcAddr(tuvix.module, 0, e.name, &byName), NO_ERROR) << e.name;
    EXPECT_NE(byName, nullptr) << e.name;
    EXPECT_EQ(DosQueryProcAddr(tuvix.module, e.ordinal, nullptr, &byOrdinal), NO_ERROR) << e.name;
    EXPECT_EQ(byOrdinal, byName) << e.name;
    EXPECT_EQ(DosQueryProcAddr(tuvix.module, e.ordinal, e.name, &byBoth), NO_ERROR) << e.name;
    EXPECT_EQ(byBoth, byName) << e.name;
  }
}

// Rows: ordinals the library does not have, and a name given with another
// entry's ordinal. None gives an address.
TEST_F(TuvixWithLayer, OrdinalsTheLibraryDoesNotHaveAreRefused) {
  struct Case {
    const char* what;
    ULONG ordinal;
    const char* name;
  } cases[] = {
      {"ordinal 9", 9, nullptr},
      {"ordinal 65537, which cut to 16 bits would be 1", 0x10001, nullptr},
      {"largest ordinal", 0xFFFFFFFF, nullptr},
      {"LockupHook's name with InputHook's ordinal", 7, "LockupHook"},
      {"an entry the library does not export, with ordinal 1", 1, "attachArea"},
  };
  for (const Case& c : cases) {
    PFN address = nullptr;
    EXPECT_EQ(DosQueryProcAddr(tuvix.module, c.ordinal, c.name, &address), ERROR_PROC_NOT_FOUND) << c.what;
    EXPECT_EQ(address, nullptr) << c.what;
  }
}

// ---- The screen saver in another process ----

// tuvix_saver_peer with pipes to its standard input and output: a program
// that loads TUVIX and calls it when told to.
class SaverPeer : public PeerProcess {
 public:
  SaverPeer() : PeerProcess(TUVIX_SAVER_PEER_PATH, {}) {}
  std::string call(const std::string& command) {
    send(command);
    return line();
  }
};

bool charSwallowed(HAB hab, HMQ hmq) {
  WinPostQueueMsg(hmq, WM_CHAR, nullptr, nullptr);
  return countOf(drain(hab, hmq), WM_CHAR) == 0;
}

// What other processes publish is noticed at a later message; this waits
// for the expected answer, giving up after five seconds.
bool charSwallowedSettles(HAB hab, HMQ hmq, bool expected) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (charSwallowed(hab, hmq) != expected && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return charSwallowed(hab, hmq) == expected;
}

// Rows: how the screen saver lets go of its hooks.
TEST_F(TuvixWithLayer, HooksOfAScreenSaverInAnotherProcessSwallowHere) {
  enum class End { Release, Exit, Kill };
  struct Case {
    const char* name;
    End end;
  } cases[] = {
      {"screen saver releases its hooks", End::Release},
      {"screen saver ends with its hooks set", End::Exit},
      {"screen saver is killed", End::Kill},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(charSwallowed(hab, hmq)) << c.name << ": before the screen saver";
    SaverPeer saver;
    ASSERT_EQ(saver.line(), "ready") << c.name;
    ASSERT_EQ(saver.call("init"), "TRUE") << c.name;
    ASSERT_EQ(saver.call("block"), "done") << c.name;
    EXPECT_TRUE(charSwallowedSettles(hab, hmq, true)) << c.name << ": its input hook runs in this process";
    // The flag is shared: releasing here lets characters through there too.
    tuvix.releaseInputHook();
    EXPECT_FALSE(charSwallowed(hab, hmq)) << c.name;
    tuvix.initInputHook();
    EXPECT_TRUE(charSwallowed(hab, hmq)) << c.name;
    if (c.end == End::Release) {
      EXPECT_EQ(saver.call("release"), "done") << c.name;
    }
    if (c.end == End::Kill)
      saver.kill9();
    else
      saver.finish();
    EXPECT_TRUE(charSwallowedSettles(hab, hmq, false)) << c.name << ": the hook left with the screen saver";
    tuvix.releaseInputHook();
  }
}

// Rows: calls of two programs that load TUVIX, the screen saver and another,
// in orders the screen saver does not keep to. After each call this process
// swallows keystrokes exactly while a hook is set somewhere; each program
// survives its calls; and at the end each holds exactly its own use of the
// module: the library never freed one it had not loaded, and never kept
// one it had.
TEST_F(TuvixWithLayer, InitAndReleaseInAnyOrderAcrossProcesses) {
  struct Step {
    int program;  // 0 the screen saver, 1 the other program
    const char* command;
    const char* answer;
    bool swallowedAfter;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"a release in a program that never set the hooks",
       {{0, "init", "TRUE", true}, {1, "release", "done", true}, {0, "release", "done", false}}},
      {"another program sets and releases its own pair meanwhile",
       {{0, "init", "TRUE", true},
        {1, "init", "TRUE", true},
        {1, "release", "done", true},
        {0, "release", "done", false}}},
      {"the other program's pair outlives the screen saver's release",
       {{0, "init", "TRUE", true},
        {1, "init", "TRUE", true},
        {0, "release", "done", true},
        {1, "release", "done", false}}},
      {"a second release", {{0, "init", "TRUE", true}, {0, "release", "done", false}, {0, "release", "done", false}}},
      {"a second init that WinSetHook refuses, then the release",
       {{0, "init", "TRUE", true}, {0, "init-refused", "FALSE", false}, {0, "release", "done", false}}},
      {"one program releases and stays, the other sets its hooks",
       {{0, "init", "TRUE", true}, {0, "release", "done", false}, {1, "init", "TRUE", true},
        {1, "release", "done", false}}},
  };
  tuvix.initInputHook();  // the shared flag: swallow wherever a hook is set
  for (const Case& c : cases) {
    SaverPeer programs[2];
    for (SaverPeer& program : programs) ASSERT_EQ(program.line(), "ready") << c.name;
    for (const Step& step : c.steps) {
      std::string what = std::string(c.name) + ": program " + std::to_string(step.program) + " " + step.command;
      ASSERT_EQ(programs[step.program].call(step.command), step.answer) << what;
      // initLockupHook clears the flag; block again for the check.
      tuvix.initInputHook();
      EXPECT_TRUE(charSwallowedSettles(hab, hmq, step.swallowedAfter)) << what;
    }
    for (SaverPeer& program : programs) {
      EXPECT_EQ(program.call("uses"), "uses=1") << c.name;
      EXPECT_EQ(program.finish(), 0) << c.name;
    }
  }
  tuvix.releaseInputHook();
}


bool probeSwallowed() {
  QMSG msg{};
  msg.msg = kProbeSwallowedMessage;
  return callInputHooks(1, &msg, 1) == TRUE;
}

// Two programs publish input hooks from two different modules; this
// process loads both and runs both, whichever it met first.
TEST_F(TuvixWithLayer, HooksOfTwoModulesFromTwoProgramsBothRunHere) {
  PeerProcess prober(HOOK_PEER_PATH, {"HOOKPROBE", "probeInputHook", "release"},
                     environmentWithLibraryPath(PROBE_MODULE_DIR));
  ASSERT_EQ(prober.line(), "ready");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!probeSwallowed() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(probeSwallowed()) << "the first program's hook runs here";

  SaverPeer saver;
  ASSERT_EQ(saver.line(), "ready");
  ASSERT_EQ(saver.call("init"), "TRUE");
  ASSERT_EQ(saver.call("block"), "done");
  EXPECT_TRUE(charSwallowedSettles(hab, hmq, true)) << "the screen saver's InputHook runs here too";
  EXPECT_TRUE(probeSwallowed()) << "and the first one still does";
  EXPECT_EQ(saver.call("release"), "done");
  saver.finish();
  prober.finish();
  tuvix.releaseInputHook();
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new XSession);
  return RUN_ALL_TESTS();
}
