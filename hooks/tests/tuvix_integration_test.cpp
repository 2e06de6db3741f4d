// TUVIX with the real desktop layer: a stand-in for the screen saver loads
// the built library by its module name, installs the hooks, receives the
// lockup notice in its queue, has keystrokes swallowed and let through, and
// sees the second lockup undone with the password it handed over.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "hooks/tuvix.h"
#include "platform/dos.h"
#include "platform/hooks.h"
#include "platform/lockup.h"
#include "platform/pmwin.h"
#include "tests/support/peer_process.h"
#include "tests/support/run_as_nobody.h"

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

class TuvixWithLayer : public ::testing::Test {
 protected:
  ScratchFolder folder;
  std::string areaName = "/tuvix-integration-" + std::to_string(getpid());
  std::string registryName = "/praxolin-hooks-integration-" + std::to_string(getpid());
  HAB hab = NULLHANDLE;
  HMQ hmq = NULLHANDLE;
  Tuvix tuvix;

  void SetUp() override {
    // Private objects for this run; the library reads the name when it loads.
    setenv("TUVIX_AREA_NAME", areaName.c_str(), 1);
    setenv("PRAXOLIN_HOOK_REGISTRY", registryName.c_str(), 1);
    std::string profile = folder.file("desktop.ini");
    std::ofstream(profile) << "[Lockup]\nPassword=swordfish\n";
    chmod(profile.c_str(), 0600);
    setenv("PRAXOLIN_DESKTOP_PROFILE", profile.c_str(), 1);
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_NE(hmq, NULLHANDLE);
    ASSERT_TRUE(tuvix.load());
  }
  void TearDown() override {
    WinUnlockSystem(hab, "swordfish");
    DosFreeModule(tuvix.module);
    WinDestroyMsgQueue(hmq);
    shm_unlink(areaName.c_str());
    shm_unlink(registryName.c_str());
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

// ---- The screen saver in another process ----

// tuvix_saver_peer with pipes to its standard input and output.
class SaverPeer : public PeerProcess {
 public:
  explicit SaverPeer(const char* mode) : PeerProcess(TUVIX_SAVER_PEER_PATH, {mode}) {}
};

bool charSwallowed(HAB hab, HMQ hmq) {
  WinPostQueueMsg(hmq, WM_CHAR, nullptr, nullptr);
  return countOf(drain(hab, hmq), WM_CHAR) == 0;
}

// The end of a screen saver that dies is noticed at a later message; this
// waits for that, giving up after five seconds.
bool charPassesSoon(HAB hab, HMQ hmq) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (charSwallowed(hab, hmq) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return !charSwallowed(hab, hmq);
}

// Rows: how the screen saver lets go of its hooks.
TEST_F(TuvixWithLayer, HooksOfAScreenSaverInAnotherProcessSwallowHere) {
  struct Case {
    const char* name;
    const char* mode;
    bool kill;
  } cases[] = {
      {"screen saver releases its hooks", "release", false},
      {"screen saver ends with its hooks set", "exit", false},
      {"screen saver is killed", "exit", true},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(charSwallowed(hab, hmq)) << c.name << ": before the screen saver";
    SaverPeer saver(c.mode);
    ASSERT_EQ(saver.line(), "ready") << c.name;
    EXPECT_TRUE(charSwallowed(hab, hmq)) << c.name << ": its input hook runs in this process";
    // The flag is shared: releasing here lets characters through there too.
    tuvix.releaseInputHook();
    EXPECT_FALSE(charSwallowed(hab, hmq)) << c.name;
    tuvix.initInputHook();
    EXPECT_TRUE(charSwallowed(hab, hmq)) << c.name;
    if (c.kill)
      saver.kill9();
    else
      saver.finish();
    EXPECT_TRUE(charPassesSoon(hab, hmq)) << c.name << ": the hook left with the screen saver";
    tuvix.releaseInputHook();
  }
}

}  // namespace
