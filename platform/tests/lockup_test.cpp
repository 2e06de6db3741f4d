// The desktop lockup: praxolin-lock holding the screen, the frame, the
// lockup hooks, and unlocking only with the password whose hash the user's
// desktop profile held when the lockup began. Runs on the xcb platform in an
// X server of its own with a window manager.
//
// GoogleTest before Xlib, whose macros (None, Bool) its headers trip on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include <utility>
#include <vector>

#include "platform/desktop_profile.h"
#include "platform/hooks.h"
#include "platform/lockup.h"
#include "platform/pmwin.h"
#include "platform/profile.h"
#include "tests/support/deadline.h"
#include "tests/support/peer_process.h"
#include "tests/support/run_as_nobody.h"
#include "tests/support/x_probe.h"
#include "tests/support/x_session.h"

namespace {

std::string privateFolder(const std::string& path) {
  mkdir(path.c_str(), 0700);
  return path;
}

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
  XClient x;
  ScratchFolder folder;
  // The profile's folder must be the user's own and private; the scratch
  // folder is open to all.
  std::string profileFolder = privateFolder(folder.file("config"));
  std::string profile = profileFolder + "/desktop.ini";
  HAB hab = NULLHANDLE;

  void SetUp() override {
    ASSERT_NE(x.display, nullptr);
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
  EXPECT_TRUE(lockOnTop(x.display)) << "praxolin-lock holds the screen";
  EXPECT_FALSE(keyboardGrabbable(x.display));
  EXPECT_FALSE(pointerGrabbable(x.display));
}

TEST_F(Lockup, LockingAgainKeepsTheFrameAndCallsTheHooksAgain) {
  ASSERT_EQ(WinLockupSystem(hab), TRUE);
  const Window lock = lockWindow(x.display);
  ASSERT_EQ(WinLockupSystem(hab), TRUE);
  ASSERT_EQ(lockupCalls.size(), 2u);
  EXPECT_EQ(lockupCalls[0].frame, lockupCalls[1].frame);
  EXPECT_EQ(lockWindow(x.display), lock) << "one lock, not a second";
}

// Unlocked at the lock's own prompt, the desktop is locked again by the
// next WinLockupSystem.
TEST_F(Lockup, UnlockedAtThePromptLocksAgain) {
  ASSERT_EQ(WinLockupSystem(hab), TRUE);
  ASSERT_EQ(runX({"xdotool", "type", "correct horse"}), 0);
  ASSERT_EQ(runX({"xdotool", "key", "Return"}), 0);
  ASSERT_TRUE(becomes([&] { return lockWindow(x.display) == 0; }, std::chrono::milliseconds(5000)));
  EXPECT_EQ(WinUnlockSystem(hab, "correct horse"), FALSE) << "nothing left to unlock";
  ASSERT_EQ(WinLockupSystem(hab), TRUE);
  EXPECT_TRUE(lockOnTop(x.display));
  EXPECT_FALSE(keyboardGrabbable(x.display));
}

// A screen saver is handed the lock's own window beneath the prompt, the
// size of the screen, for the frame it was given and while the lock lasts.
TEST_F(Lockup, TheSaverWindowIsTheLocksOwnWhileItLasts) {
  ASSERT_EQ(WinLockupSystem(hab), TRUE);
  const HWND frame = lockupCalls.back().frame;
  const Window saver = WinQueryLockupSaverWindow(frame);
  ASSERT_NE(saver, 0u);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  ASSERT_TRUE(XQueryTree(x.display, saver, &root, &parent, &children, &count));
  if (children) XFree(children);
  EXPECT_EQ(parent, lockWindow(x.display)) << "a window of the lock's";
  XWindowAttributes attributes{};
  ASSERT_TRUE(XGetWindowAttributes(x.display, saver, &attributes));
  EXPECT_EQ(attributes.width, DisplayWidth(x.display, DefaultScreen(x.display)));
  EXPECT_EQ(attributes.height, DisplayHeight(x.display, DefaultScreen(x.display)));
  EXPECT_EQ(WinQueryLockupSaverWindow(NULLHANDLE), 0u);
  EXPECT_EQ(WinQueryLockupSaverWindow(HWND_DESKTOP), 0u) << "only for the lockup frame";
  ASSERT_EQ(WinUnlockSystem(hab, "correct horse"), TRUE);
  EXPECT_EQ(WinQueryLockupSaverWindow(frame), 0u) << "nothing once unlocked";
}

// Another client's grab: FALSE after about a second, no hooks, nothing
// left behind.
TEST_F(Lockup, GrabHeldElsewhereRefusesAndLeavesNothing) {
  XClient holder;
  ASSERT_EQ(XGrabKeyboard(holder.display, holder.root(), False, GrabModeAsync, GrabModeAsync, CurrentTime),
            GrabSuccess);
  XSync(holder.display, False);
  EXPECT_EQ(WinLockupSystem(hab), FALSE);
  EXPECT_TRUE(lockupCalls.empty());
  EXPECT_EQ(lockWindow(x.display), 0u);
  XUngrabKeyboard(holder.display, CurrentTime);
  XSync(holder.display, False);
  EXPECT_TRUE(keyboardGrabbable(x.display));
  EXPECT_TRUE(pointerGrabbable(x.display)) << "no pointer grab was left";
  EXPECT_EQ(WinUnlockSystem(hab, "correct horse"), FALSE) << "nothing is locked";
}

// The program that locked is killed: the screen stays locked, and the
// password at the prompt still unlocks.
TEST_F(Lockup, KillingTheProgramThatLockedLeavesTheScreenLocked) {
  PeerProcess peer(LOCKUP_PEER_PATH, {});
  ASSERT_EQ(peer.line(), "locked");
  ASSERT_TRUE(lockOnTop(x.display));
  peer.kill9();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(lockOnTop(x.display));
  EXPECT_FALSE(keyboardGrabbable(x.display));
  EXPECT_FALSE(pointerGrabbable(x.display));
  ASSERT_EQ(runX({"xdotool", "type", "correct horse"}), 0);
  ASSERT_EQ(runX({"xdotool", "key", "Return"}), 0);
  EXPECT_TRUE(becomes([&] { return lockWindow(x.display) == 0; }, std::chrono::milliseconds(5000)));
}

// Without X11 (here the offscreen platform) nothing can hold the screen.
TEST_F(Lockup, NoLockupWithoutX11) {
  std::vector<std::string> environment;
  for (const std::string& e : currentEnvironment())
    if (e.rfind("QT_QPA_PLATFORM=", 0) != 0) environment.push_back(e);
  environment.push_back("QT_QPA_PLATFORM=offscreen");
  PeerProcess peer(LOCKUP_PEER_PATH, {}, environment);
  EXPECT_EQ(peer.line(), "refused");
  EXPECT_EQ(lockWindow(x.display), 0u);
  EXPECT_TRUE(keyboardGrabbable(x.display));
}

// Rows: what happens to the profile while the desktop is locked. The
// password in force when the lockup began still unlocks, and no other.
TEST_F(Lockup, ProfileChangedDuringTheLockupChangesNothing) {
  struct Case {
    const char* name;
    std::function<void()> change;
  } cases[] = {
      {"swapped for a link to another user's password",
       [this] {
         const std::string other = folder.file("other.ini");
         unlink(other.c_str());
         std::ofstream(other) << "[Lockup]\nPassword=" << hashOf("other") << "\n";
         chmod(other.c_str(), 0600);
         unlink(profile.c_str());
         ASSERT_EQ(symlink(other.c_str(), profile.c_str()), 0);
       }},
      {"moved away", [this] { ASSERT_EQ(rename(profile.c_str(), folder.file("moved.ini").c_str()), 0); }},
      {"given a costly hash",
       [this] {
         char costly[crypto_pwhash_STRBYTES];
         ASSERT_EQ(crypto_pwhash_str(costly, "other", 5, kLockupHashOpsLimit + 1, kLockupHashMemLimit), 0);
         writeProfile(std::string("[Lockup]\nPassword=") + costly + "\n", 0600);
       }},
  };
  for (const Case& c : cases) {
    writeProfile("[Lockup]\nPassword=" + hashOf("correct horse") + "\n", 0600);
    ASSERT_EQ(WinLockupSystem(hab), TRUE) << c.name;
    c.change();
    EXPECT_EQ(WinUnlockSystem(hab, "other"), FALSE) << c.name;
    EXPECT_EQ(WinUnlockSystem(hab, "correct horse"), TRUE) << c.name;
  }
}

// Rows: what WinUnlockSystem is given. Only the password unlocks; a wrong
// one is answered after the lock's delay, one it never passes on (nothing,
// or a line break that would end the request) at once.
TEST_F(Lockup, OnlyTheRightPasswordUnlocks) {
  struct Case {
    const char* name;
    const char* password;
    bool delayed;
  } cases[] = {
      {"wrong password", "battery staple", true},
      {"prefix of the password", "correct hors", true},
      {"password with more after it", "correct horse!", true},
      {"other case", "Correct horse", true},
      {"empty password", "", false},
      {"null pointer", nullptr, false},
      {"the password and a second request", "x\nunlock correct horse", false},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(WinLockupSystem(hab), TRUE) << c.name;
    HWND frame = lockupCalls.back().frame;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WinUnlockSystem(hab, c.password), FALSE) << c.name;
    const auto took = std::chrono::steady_clock::now() - start;
    if (c.delayed) {
      EXPECT_GE(took, std::chrono::milliseconds(1000)) << c.name << ": answered without the delay";
    }
    EXPECT_TRUE(isWindow(frame)) << c.name << ": the frame stays while locked";
    EXPECT_TRUE(lockOnTop(x.display)) << c.name;
    EXPECT_EQ(WinUnlockSystem(hab, "correct horse"), TRUE) << c.name;
    EXPECT_FALSE(isWindow(frame)) << c.name;
    EXPECT_EQ(lockWindow(x.display), 0u) << c.name << ": the lock is gone";
  }
  EXPECT_EQ(WinUnlockSystem(hab, "correct horse"), FALSE) << "nothing left to unlock";
}

// The empty password is refused by the unlock itself, not only by the
// lockup's look at the profile: should the profile come to hold the hash of
// nothing while the desktop is locked, nothing still does not unlock it.
TEST_F(Lockup, NothingNeverUnlocksEvenWhenTheProfileHoldsItsHash) {
  ASSERT_EQ(WinLockupSystem(hab), TRUE);
  HWND frame = lockupCalls.at(0).frame;
  writeProfile("[Lockup]\nPassword=" + hashOf("") + "\n", 0600);
  EXPECT_EQ(WinUnlockSystem(hab, ""), FALSE);
  EXPECT_TRUE(isWindow(frame)) << "the desktop stays locked";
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

// Rows: the profile's folder. Only a folder of the user's own that nobody
// else may write holds a password: in any other, another user could put a
// link or a profile of their own in its place.
TEST_F(Lockup, ProfileFolderMustBeTheUsersOwnAndPrivate) {
  struct Case {
    const char* name;
    mode_t mode;
    bool otherOwner;
    BOOL expectLockup;
  } cases[] = {
      {"private folder", 0700, false, TRUE},
      {"folder others may read", 0755, false, TRUE},
      {"folder the group may write", 0770, false, FALSE},
      {"folder everyone may write", 0777, false, FALSE},
      {"folder everyone may write, sticky", 01777, false, FALSE},
      {"folder of another user", 0755, true, FALSE},
  };
  for (const Case& c : cases) {
    writeProfile("[Lockup]\nPassword=" + hashOf("correct horse") + "\n", 0600);
    ASSERT_EQ(chmod(profileFolder.c_str(), c.mode), 0) << c.name;
    if (c.otherOwner && geteuid() != 0) continue;  // only root can give a folder away
    if (c.otherOwner) {
      ASSERT_EQ(chown(profileFolder.c_str(), 65534, 65534), 0) << c.name;
    }
    lockupCalls.clear();
    EXPECT_EQ(WinLockupSystem(hab), c.expectLockup) << c.name;
    EXPECT_EQ(lockWindow(x.display) != 0, c.expectLockup == TRUE) << c.name;
    if (c.expectLockup) {
      EXPECT_EQ(WinUnlockSystem(hab, "correct horse"), TRUE) << c.name;
    }
    ASSERT_EQ(chown(profileFolder.c_str(), geteuid(), getegid()), 0) << c.name;
    ASSERT_EQ(chmod(profileFolder.c_str(), 0700), 0) << c.name;
  }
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

  // The password in force when the lockup began unlocks, whatever is in
  // the profile's place by then.
  writeProfile("[Lockup]\nPassword=" + hashOf("pw") + "\n", 0600);
  ASSERT_EQ(WinLockupSystem(hab), TRUE);
  unlink(profile.c_str());
  ASSERT_EQ(mkfifo(profile.c_str(), 0600), 0);
  BOOL unlocked = FALSE;
  EXPECT_FALSE(heldUpByFifo(profile, [&] { unlocked = WinUnlockSystem(hab, "pw"); })) << "the unlock waited on the FIFO";
  EXPECT_EQ(unlocked, TRUE);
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

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new XSession);
  return RUN_ALL_TESTS();
}
