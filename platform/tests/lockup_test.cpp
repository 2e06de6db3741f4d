// The desktop lockup: the frame, the lockup hooks, and unlocking only with
// the password whose hash the user's desktop profile holds.
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop_profile.h"
#include "platform/hooks.h"
#include "platform/lockup.h"
#include "platform/pmwin.h"
#include "platform/profile.h"
#include "tests/support/deadline.h"
#include "tests/support/run_as_nobody.h"

namespace {

struct LockupCall {
  HAB hab;
  HWND frame;
};
std::vector<LockupCall> lockupCalls;

BOOL recordLockup(HAB hab, HWND frame) {
  lockupCalls.push_back({hab, frame});
  return FALSE;
}

PFN pfn(PFNLOCKUPHOOK hook) { return reinterpret_cast<PFN>(hook); }

// The hash of `password` as praxolin-desktop-password makes it (the desktop
// takes no other cost), made once per password to keep the tests quick.
std::string hashOf(const char* password) {
  static std::map<std::string, std::string> made;
  if (auto found = made.find(password); found != made.end()) return found->second;
  char hash[crypto_pwhash_STRBYTES];
  if (sodium_init() < 0 ||
      crypto_pwhash_str(hash, password, std::strlen(password), kLockupHashOpsLimit, kLockupHashMemLimit) != 0)
    return "";
  return made[password] = hash;
}

bool isWindow(HWND hwnd) {
  RECTL rect{};
  return hwnd != NULLHANDLE && WinQueryWindowRect(hwnd, &rect) == TRUE;
}

class Lockup : public ::testing::Test {
 protected:
  ScratchFolder folder;
  std::string profile = folder.file("desktop.ini");
  HAB hab = NULLHANDLE;

  void SetUp() override {
    hab = WinInitialize(0);
    ASSERT_NE(hab, NULLHANDLE);
    setenv("PRAXOLIN_DESKTOP_PROFILE", profile.c_str(), 1);
    writeProfile("[Lockup]\nPassword=" + hashOf("correct horse") + "\n", 0600);
    lockupCalls.clear();
    ASSERT_EQ(WinSetHook(hab, NULLHANDLE, HK_LOCKUP, pfn(recordLockup), NULLHANDLE), TRUE);
  }
  void TearDown() override {
    WinReleaseHook(hab, NULLHANDLE, HK_LOCKUP, pfn(recordLockup), NULLHANDLE);
    // Whatever the test left in the profile, the next starts unlocked.
    writeProfile("[Lockup]\nPassword=" + hashOf("correct horse") + "\n", 0600);
    WinUnlockSystem(hab, "correct horse");
    unsetenv("PRAXOLIN_DESKTOP_PROFILE");
  }
  void writeProfile(const std::string& text, mode_t mode) {
    unlink(profile.c_str());
    std::ofstream(profile) << text;
    chmod(profile.c_str(), mode);
  }
};

TEST_F(Lockup, LockupHooksGetTheFrame) {
  ASSERT_EQ(WinLockupSystem(hab), TRUE);
  ASSERT_EQ(lockupCalls.size(), 1u);
  EXPECT_EQ(lockupCalls[0].hab, hab);
  HWND frame = lockupCalls[0].frame;
  EXPECT_TRUE(isWindow(frame));
  SWP swp{};
  ASSERT_EQ(WinQueryWindowPos(frame, &swp), TRUE);
  RECTL desktop{};
  WinQueryWindowRect(HWND_DESKTOP, &desktop);
  EXPECT_EQ(swp.cx, desktop.xRight) << "the frame covers the desktop";
  EXPECT_EQ(swp.cy, desktop.yTop);
}

TEST_F(Lockup, LockingAgainKeepsTheFrameAndCallsTheHooksAgain) {
  ASSERT_EQ(WinLockupSystem(hab), TRUE);
  ASSERT_EQ(WinLockupSystem(hab), TRUE);
  ASSERT_EQ(lockupCalls.size(), 2u);
  EXPECT_EQ(lockupCalls[0].frame, lockupCalls[1].frame);
}

TEST_F(Lockup, OnlyTheRightPasswordUnlocks) {
  struct Case {
    const char* name;
    const char* password;
    BOOL expect;
  } cases[] = {
      {"wrong password", "battery staple", FALSE},
      {"empty password", "", FALSE},
      {"prefix of the password", "correct hors", FALSE},
      {"password with more after it", "correct horse!", FALSE},
      {"other case", "Correct horse", FALSE},
      {"null pointer", nullptr, FALSE},
      {"the password", "correct horse", TRUE},
  };
  ASSERT_EQ(WinLockupSystem(hab), TRUE);
  HWND frame = lockupCalls.at(0).frame;
  for (const Case& c : cases) {
    EXPECT_EQ(WinUnlockSystem(hab, c.password), c.expect) << c.name;
    EXPECT_EQ(isWindow(frame), c.expect == FALSE) << c.name << ": the frame stays exactly while locked";
  }
  EXPECT_EQ(WinUnlockSystem(hab, "correct horse"), FALSE) << "nothing left to unlock";
}

// Rows: what the desktop profile holds. The desktop locks up only with a
// usable password set, so that it never locks its user out and is never
// unlocked by nothing; then "pw" unlocks it and the empty password does not.
TEST_F(Lockup, LocksUpOnlyWithAUsablePassword) {
  struct Case {
    const char* name;
    std::string content;  // "" with mode 0: written by PrfWriteProfileData
    mode_t mode;
    BOOL expectLockup;
  } cases[] = {
      {"hash written by hand", "[Lockup]\nPassword=" + hashOf("pw") + "\n", 0600, TRUE},
      {"hash written by the profile layer", "", 0, TRUE},
      {"hash with CR LF line ends", "[Lockup]\r\nPassword=" + hashOf("pw") + "\r\n", 0600, TRUE},
      {"hash in another group", "[Other]\nPassword=" + hashOf("pw") + "\n", 0600, FALSE},
      {"profile readable by others", "[Lockup]\nPassword=" + hashOf("pw") + "\n", 0644, FALSE},
      {"profile readable by the group", "[Lockup]\nPassword=" + hashOf("pw") + "\n", 0640, FALSE},
      {"password in clear text", "[Lockup]\nPassword=pw\n", 0600, FALSE},
      {"empty setting", "[Lockup]\nPassword=\n", 0600, FALSE},
      {"hash of the empty password", "[Lockup]\nPassword=" + hashOf("") + "\n", 0600, FALSE},
      {"no setting at all", "[Lockup]\n", 0600, FALSE},
  };
  for (const Case& c : cases) {
    if (c.mode == 0) {
      unlink(profile.c_str());
      HINI hini = PrfOpenProfile(hab, profile.c_str());
      std::string hash = hashOf("pw");
      ASSERT_EQ(PrfWriteProfileData(hini, "Lockup", "Password", hash.data(), hash.size()), TRUE);
      PrfCloseProfile(hini);
    } else {
      writeProfile(c.content, c.mode);
    }
    lockupCalls.clear();
    EXPECT_EQ(WinLockupSystem(hab), c.expectLockup) << c.name;
    EXPECT_EQ(lockupCalls.size(), c.expectLockup ? 1u : 0u) << c.name << ": the hooks run only for a lockup";
    if (c.expectLockup) {
      EXPECT_EQ(WinUnlockSystem(hab, ""), FALSE) << c.name;
      EXPECT_EQ(WinUnlockSystem(hab, "pw"), TRUE) << c.name;
    }
  }
  unlink(profile.c_str());
  EXPECT_EQ(WinLockupSystem(hab), FALSE) << "no profile at all";
}

// Runs `call` on this thread; should it still run after a few seconds, a
// writer opens the FIFO at `fifo` and lets a reader that waits on it go.
// Returns whether that rescue was needed.
bool heldUpByFifo(const std::string& fifo, const std::function<void()>& call) {
  std::mutex lock;
  std::condition_variable finished;
  bool done = false, rescued = false;
  std::thread watchdog([&] {
    std::unique_lock guard(lock);
    if (finished.wait_for(guard, std::chrono::seconds(3), [&] { return done; })) return;
    rescued = true;
    int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) close(fd);
  });
  call();
  {
    std::lock_guard guard(lock);
    done = true;
  }
  finished.notify_all();
  watchdog.join();
  return rescued;
}

// A FIFO in the profile's place is never read: no writer would ever come,
// and the desktop's thread would hang in the lockup or the unlock.
TEST_F(Lockup, ProfileThatIsAFifoNeitherHangsNorLocks) {
  BOOL lockedUp = TRUE;
  unlink(profile.c_str());
  ASSERT_EQ(mkfifo(profile.c_str(), 0600), 0);
  EXPECT_FALSE(heldUpByFifo(profile, [&] { lockedUp = WinLockupSystem(hab); })) << "the lockup waited on the FIFO";
  EXPECT_EQ(lockedUp, FALSE) << "a FIFO holds no password";

  writeProfile("[Lockup]\nPassword=" + hashOf("pw") + "\n", 0600);
  ASSERT_EQ(WinLockupSystem(hab), TRUE);
  unlink(profile.c_str());
  ASSERT_EQ(mkfifo(profile.c_str(), 0600), 0);
  BOOL unlocked = TRUE;
  EXPECT_FALSE(heldUpByFifo(profile, [&] { unlocked = WinUnlockSystem(hab, "pw"); })) << "the unlock waited on the FIFO";
  EXPECT_EQ(unlocked, FALSE);
  writeProfile("[Lockup]\nPassword=" + hashOf("pw") + "\n", 0600);
  EXPECT_EQ(WinUnlockSystem(hab, "pw"), TRUE);
}

TEST_F(Lockup, UnlockWithoutLockupFails) { EXPECT_EQ(WinUnlockSystem(hab, "correct horse"), FALSE); }

TEST_F(Lockup, LockupOffTheWindowThreadIsRefused) {
  BOOL result = TRUE;
  std::thread other([&] { result = WinLockupSystem(hab); });
  other.join();
  EXPECT_EQ(result, FALSE);
  EXPECT_TRUE(lockupCalls.empty());
}

}  // namespace
