// The desktop lockup: the frame, the lockup hooks, and unlocking only with
// the password of the user's desktop profile.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/hooks.h"
#include "platform/lockup.h"
#include "platform/pmwin.h"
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
    writeProfile("[Lockup]\nPassword=correct horse\n", 0600);
    lockupCalls.clear();
    ASSERT_EQ(WinSetHook(hab, NULLHANDLE, HK_LOCKUP, pfn(recordLockup), NULLHANDLE), TRUE);
  }
  void TearDown() override {
    WinReleaseHook(hab, NULLHANDLE, HK_LOCKUP, pfn(recordLockup), NULLHANDLE);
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

// Rows: what the desktop profile holds; no row but the plain one gives a
// password, so unlocking with the text that follows "Password=" fails.
TEST_F(Lockup, UnusableSettingMeansNoPassword) {
  struct Case {
    const char* name;
    std::string content;
    mode_t mode;
    BOOL expect;
  } cases[] = {
      {"plain setting", "[Lockup]\nPassword=pw\n", 0600, TRUE},
      {"setting with CR LF line ends", "[Lockup]\r\nPassword=pw\r\n", 0600, TRUE},
      {"setting in another group", "[Other]\nPassword=pw\n", 0600, FALSE},
      {"profile readable by others", "[Lockup]\nPassword=pw\n", 0644, FALSE},
      {"profile readable by the group", "[Lockup]\nPassword=pw\n", 0640, FALSE},
      {"no setting at all", "[Lockup]\n", 0600, FALSE},
  };
  for (const Case& c : cases) {
    writeProfile(c.content, c.mode);
    ASSERT_EQ(WinLockupSystem(hab), TRUE) << c.name;
    EXPECT_EQ(WinUnlockSystem(hab, "pw"), c.expect) << c.name;
    writeProfile("[Lockup]\nPassword=correct horse\n", 0600);
    WinUnlockSystem(hab, "correct horse");
  }
  unlink(profile.c_str());
  ASSERT_EQ(WinLockupSystem(hab), TRUE);
  EXPECT_EQ(WinUnlockSystem(hab, ""), FALSE) << "no profile at all";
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
