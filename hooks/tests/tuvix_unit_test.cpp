// The hook library's entry points against the fake desktop calls.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "hooks/shared_area.h"
#include "hooks/tests/fake_platform.h"
#include "hooks/tuvix.h"
#include "platform/messages.h"
#include "platform/styles.h"
#include "tests/support/state_folder.h"

namespace {

// Different nonzero values, so a hook call that mixed up anchor block, queue and frame would fail
// a comparison. Tests that pass 0x44 or 0x45 instead check that LockupHook uses the handle of its
// own call, not the one initLockupHook stored.
constexpr HAB kHab = 0x11;
constexpr HMQ kQueue = 0x22;
constexpr HWND kFrame = 0x33;

// Goes through the same DosQueryProcAddr as initLockupHook, so the result can be compared with the
// recorded hook addresses. The fake logs these lookups too: compare its sequence and queries
// before calling this. Null when the lookup fails.
PFN entry(const char* name) {
  PFN address = nullptr;
  return DosQueryProcAddr(fake::kModule, 0, name, &address) == NO_ERROR ? address : nullptr;
}

// The other fields stay zero, so InputHook's answer can depend on the message id alone.
QMSG message(ULONG id) {
  QMSG msg{};
  msg.msg = id;
  return msg;
}

// Bounded by kPasswordBytes, so a missing terminator gives a 16-character string that fails the
// comparison instead of a read past the array.
std::string storedPassword() {
  const char* bytes = tuvix::area()->unlockPassword;
  return std::string(bytes, strnlen(bytes, tuvix::kPasswordBytes));
}

// Each test starts on a private, all-zero area of its own and a fresh fake.
class Tuvix : public ::testing::Test {
 protected:
  // Members are built before SetUp and destroyed after TearDown, so the folder outlasts the
  // attachment.
  PrivateStateFolder stateFolder;
  std::string areaName = "tuvix-unit";
  void SetUp() override {
    // Shared is required here: with an area that is not shared, initLockupHook sounds the alarm
    // and returns FALSE before it loads the module, and the hook tests would fail for an unrelated
    // reason.
    ASSERT_EQ(tuvix::attachArea(areaName.c_str()), tuvix::AttachResult::Shared);
    fake::reset();
  }
  // Also called by hand at the end of table rows. The library's record of its own hooks is static
  // to the process and outlives the fixture; if it stayed set, the next initLockupHook would first
  // release the old pair and put extra calls in that test's log.
  void TearDown() override {
    // A test that set the hooks takes them down, so the next starts clean.
    if (!fake::platform().liveHooks.empty()) releaseLockupHook();
    tuvix::detachArea();
    unlink(stateFolder.file(areaName).c_str());
  }
};

// ---- InputHook ----

// Rows: what was called before, the message, and whether it is swallowed.
TEST_F(Tuvix, InputHookSwallowsOnlyCharactersWhileBlocked) {
  // InputHook consults just keysBlocked before it looks at the message, so these are different
  // routes to that flag being 0 or 1. LockupThenRelease leaves lockupActive at 1, which shows that
  // an active lockup alone swallows nothing.
  enum class Before { Nothing, InitInput, InitThenRelease, FirstLockup, LockupThenRelease, InitInputThenInitLockup };
  struct Case {
    const char* name;
    Before before;
    ULONG msg;
    BOOL expect;
  } cases[] = {
      {"character before anything", Before::Nothing, WM_CHAR, FALSE},
      {"character while blocked", Before::InitInput, WM_CHAR, TRUE},
      {"mouse move while blocked", Before::InitInput, 0x0070, FALSE},
      {"message zero while blocked", Before::InitInput, 0, FALSE},
      {"neighbour of WM_CHAR while blocked", Before::InitInput, WM_CHAR + 1, FALSE},
      {"lockup notice while blocked", Before::InitInput, WM_LOCKUPSTARTED, FALSE},
      {"character after releaseInputHook", Before::InitThenRelease, WM_CHAR, FALSE},
      {"character after the first lockup", Before::FirstLockup, WM_CHAR, TRUE},
      {"character after lockup and release", Before::LockupThenRelease, WM_CHAR, FALSE},
      {"character after initLockupHook cleared the block", Before::InitInputThenInitLockup, WM_CHAR, FALSE},
  };
  for (const Case& c : cases) {
    // Rows set flags in the area, so one row's keysBlocked would decide the next row's answer
    // without a new start.
    SetUp();
    switch (c.before) {
      case Before::Nothing: break;
      case Before::InitInput: EXPECT_EQ(initInputHook(), TRUE); break;
      case Before::InitThenRelease: initInputHook(); releaseInputHook(); break;
      // No initLockupHook came before, so there is no saver queue. That does not matter here:
      // LockupHook sets keysBlocked before it posts, whatever the post returns.
      case Before::FirstLockup: LockupHook(kHab, kFrame); break;
      case Before::LockupThenRelease: LockupHook(kHab, kFrame); releaseInputHook(); break;
      // Setting the hooks does not start blocking: initLockupHook stores 0 in keysBlocked, which
      // undoes the initInputHook just before it.
      case Before::InitInputThenInitLockup: initInputHook(); initLockupHook(kHab, kQueue, 0); break;
    }
    QMSG msg = message(c.msg);
    QMSG before = msg;
    EXPECT_EQ(InputHook(kHab, &msg, 1), c.expect) << c.name;
    EXPECT_EQ(std::memcmp(&msg, &before, sizeof msg), 0) << c.name << ": the message is not changed";
    TearDown();
  }
}

// ---- LockupHook ----

TEST_F(Tuvix, FirstLockupPostsOnceAndSetsBothFlags) {
  ASSERT_EQ(initLockupHook(kHab, kQueue, 0), TRUE);
  // lockupActive goes from 0 to 1 in the exchange, so this call takes the posting branch. 0x44
  // differs from the saved kHab to tell the two apart below.
  EXPECT_EQ(LockupHook(0x44, kFrame), TRUE);
  ASSERT_EQ(fake::platform().posts.size(), 1u);
  const fake::PostCall& post = fake::platform().posts[0];
  EXPECT_EQ(post.hmq, kQueue);
  // Written as a number, so a change to WM_LOCKUPSTARTED fails here instead of passing unnoticed
  // on both sides.
  EXPECT_EQ(post.msg, 4109u);
  EXPECT_EQ(post.mp1, reinterpret_cast<MPARAM>(HAB{0x44})) << "the anchor block of the call, not the saved one";
  EXPECT_EQ(post.mp2, reinterpret_cast<MPARAM>(kFrame));
  EXPECT_EQ(tuvix::area()->lockupActive.load(), 1u);
  EXPECT_EQ(tuvix::area()->keysBlocked.load(), 1u);
  EXPECT_TRUE(fake::platform().unlocks.empty());
}

TEST_F(Tuvix, FailedPostStillSetsBothFlags) {
  initLockupHook(kHab, kQueue, 0);
  // Both flags are stored before WinPostQueueMsg runs, so its failure cannot undo them. A further
  // lockup would take the unlock branch until unSetLockup clears lockupActive.
  fake::platform().postResult = FALSE;
  EXPECT_EQ(LockupHook(kHab, kFrame), FALSE);
  EXPECT_EQ(tuvix::area()->lockupActive.load(), 1u);
  EXPECT_EQ(tuvix::area()->keysBlocked.load(), 1u);
  EXPECT_TRUE(fake::platform().alarms.empty()) << "a failed post is reported by the result only";
}

// Rows: the result WinUnlockSystem gives, which the hook hands on.
TEST_F(Tuvix, SecondLockupUnlocksWithTheStoredPassword) {
  for (BOOL unlockResult : {TRUE, FALSE}) {
    SetUp();
    initLockupHook(kHab, kQueue, 0);
    setLockupHook("open sesame", 0);
    LockupHook(kHab, kFrame);
    fake::platform().unlockResult = unlockResult;
    // Clears keysBlocked after the first lockup set it, so the 0 expected below proves that the
    // unlock branch does not block the keys again.
    releaseInputHook();
    EXPECT_EQ(LockupHook(0x45, kFrame), unlockResult);
    EXPECT_EQ(fake::platform().posts.size(), 1u) << "the second lockup posts nothing";
    ASSERT_EQ(fake::platform().unlocks.size(), 1u);
    EXPECT_EQ(fake::platform().unlocks[0].hab, HAB{0x45});
    EXPECT_EQ(fake::platform().unlocks[0].password, "open sesame");
    EXPECT_EQ(tuvix::area()->lockupActive.load(), 1u);
    EXPECT_EQ(tuvix::area()->keysBlocked.load(), 0u) << "nothing else changes";
    TearDown();
  }
}

TEST_F(Tuvix, UnSetLockupReArmsTheNotice) {
  initLockupHook(kHab, kQueue, 0);
  LockupHook(kHab, kFrame);
  // Clears lockupActive alone. The next exchange finds 0 again and posts, which makes two posts
  // and no unlock.
  unSetLockup();
  EXPECT_EQ(tuvix::area()->lockupActive.load(), 0u);
  LockupHook(kHab, kFrame);
  EXPECT_EQ(fake::platform().posts.size(), 2u);
  EXPECT_TRUE(fake::platform().unlocks.empty());
}

// ---- setLockupHook ----

// Rows: the text handed over and what the 16 bytes then hold.
TEST_F(Tuvix, PasswordIsCutAtFifteenAndAlwaysTerminated) {
  // With 16 bytes in the area, setLockupHook measures at most 15 characters. For the twenty-letter
  // row the length is 15: bytes 0 to 14 take "a" to "o" and byte 15 becomes zero.
  struct Case {
    const char* name;
    const char* password;
    std::string expect;
  } cases[] = {
      {"twenty characters keep their first fifteen", "abcdefghijklmnopqrst", "abcdefghijklmno"},
      {"exactly fifteen", "123456789012345", "123456789012345"},
      {"sixteen", "1234567890123456", "123456789012345"},
      {"short", "pw", "pw"},
      {"empty", "", ""},
      {"null pointer stores the empty password", nullptr, ""},
  };
  // The rows share one area on purpose: setLockupHook rewrites all the bytes on every call, and
  // this loop checks that it does.
  for (const Case& c : cases) {
    // Something long stored first, so that leftovers would show.
    setLockupHook("XXXXXXXXXXXXXXXXXXXX", 0);
    EXPECT_EQ(setLockupHook(c.password, 0x1234), TRUE) << c.name;
    const char* bytes = tuvix::area()->unlockPassword;
    EXPECT_EQ(storedPassword(), c.expect) << c.name;
    // Starts right after the expected text: for "pw" it checks bytes 2 to 15, where an X from the
    // longer password would show.
    for (std::size_t i = c.expect.size(); i < tuvix::kPasswordBytes; ++i) EXPECT_EQ(bytes[i], '\0') << c.name << " byte " << i;
  }
}

TEST_F(Tuvix, EmptyPasswordIsWhatALaterUnlockPasses) {
  setLockupHook("", 0);
  // The first call posts and the second unlocks. Neither needs initLockupHook, because LockupHook
  // is called directly and takes its state from the shared area.
  LockupHook(kHab, kFrame);
  LockupHook(kHab, kFrame);
  ASSERT_EQ(fake::platform().unlocks.size(), 1u);
  EXPECT_EQ(fake::platform().unlocks[0].password, "");
  EXPECT_EQ(fake::platform().unlocks[0].terminatorAt, 0u);
}

// ---- initLockupHook ----

TEST_F(Tuvix, InitLockupHookLoadsItselfAndSetsBothHooks) {
  EXPECT_EQ(initLockupHook(kHab, kQueue, 99), TRUE);
  const fake::Platform& p = fake::platform();
  // The order matters: the lookups need the loaded module, and both addresses are known before the
  // first hook is set, so a failed lookup leaves no hook to take down.
  EXPECT_EQ(p.sequence, (std::vector<std::string>{"DosLoadModule TUVIX", "DosQueryProcAddr LockupHook",
                                                  "DosQueryProcAddr InputHook", "WinSetHook 23", "WinSetHook 1"}));
  ASSERT_EQ(p.loads.size(), 1u);
  EXPECT_FALSE(p.loads[0].hadFailBuffer);
  EXPECT_EQ(p.loads[0].failLen, 0u);
  for (const fake::QueryCall& q : p.queries) {
    EXPECT_EQ(q.module, fake::kModule);
    EXPECT_EQ(q.ordinal, 0u);
  }
  ASSERT_EQ(p.sets.size(), 2u);
  // The hook calls name no queue. kQueue is just the place LockupHook later posts to, and goes
  // into the area.
  EXPECT_EQ(p.sets[0], (fake::HookCall{kHab, NULLHANDLE, HK_LOCKUP, entry("LockupHook"), fake::kModule}));
  EXPECT_EQ(p.sets[1], (fake::HookCall{kHab, NULLHANDLE, HK_INPUT, entry("InputHook"), fake::kModule}));
  // Ties the looked-up address to the real function; the comparisons above would also hold if both
  // lookups gave the same wrong address.
  EXPECT_EQ(reinterpret_cast<PFN>(p.sets[0].proc), reinterpret_cast<PFN>(&LockupHook));
  EXPECT_TRUE(p.alarms.empty());
  EXPECT_EQ(tuvix::area()->hookHab.load(), kHab);
  EXPECT_EQ(tuvix::area()->saverQueue.load(), kQueue);
}

// Rows: where the set-up fails. Every failure sounds one error alarm,
// returns FALSE, leaves no hook set and no module use behind, and has
// already stored the anchor block and queue and cleared keysBlocked.
TEST_F(Tuvix, EachFailurePathAlarmsOnceAndLeavesNothingSet) {
  // A failed load leaves no module use, so nothing is freed. Later failures free one. When the
  // input hook is refused, the lockup hook is already in place and is released before the module
  // that holds its code is freed.
  struct Case {
    const char* name;
    APIRET loadResult;
    const char* refuseLookup;
    LONG refuseHook;
    size_t expectFrees;
    size_t expectReleases;
  } cases[] = {
      {"module not found", ERROR_MOD_NOT_FOUND, "", 0, 0, 0},
      {"LockupHook not found", NO_ERROR, "LockupHook", 0, 1, 0},
      {"InputHook not found", NO_ERROR, "InputHook", 0, 1, 0},
      {"lockup hook refused", NO_ERROR, "", HK_LOCKUP, 1, 0},
      {"input hook refused", NO_ERROR, "", HK_INPUT, 1, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    // Sets keysBlocked to 1, so the 0 expected after the failure shows that initLockupHook cleared
    // it before the failing step.
    initInputHook();
    fake::Platform& p = fake::platform();
    // The failures are chosen after SetUp, whose fake::reset would otherwise wipe them.
    p.loadResult = c.loadResult;
    p.refuseLookupOf = c.refuseLookup;
    p.refuseHookType = c.refuseHook;
    EXPECT_EQ(initLockupHook(kHab, kQueue, 0), FALSE) << c.name;
    ASSERT_EQ(p.alarms.size(), 1u) << c.name;
    EXPECT_EQ(p.alarms[0].hwnd, HWND_DESKTOP) << c.name;
    EXPECT_EQ(p.alarms[0].style, WA_ERROR) << c.name;
    EXPECT_EQ(p.frees.size(), c.expectFrees) << c.name;
    EXPECT_EQ(p.releases.size(), c.expectReleases) << c.name;
    EXPECT_TRUE(p.liveHooks.empty()) << c.name;
    EXPECT_EQ(p.liveModuleUses, 0) << c.name;
    EXPECT_EQ(tuvix::area()->keysBlocked.load(), 0u) << c.name;
    EXPECT_EQ(tuvix::area()->hookHab.load(), kHab) << c.name;
    EXPECT_EQ(tuvix::area()->saverQueue.load(), kQueue) << c.name;
    TearDown();
  }
}

TEST_F(Tuvix, InitTwiceLeavesOnePairOfHooks) {
  ASSERT_EQ(initLockupHook(kHab, kQueue, 0), TRUE);
  // The second call first releases the old pair and frees the module, then starts over: live hooks
  // go 2, 0, 2 and module uses 1, 0, 1. The new queue value shows that the later call's queue
  // counts.
  ASSERT_EQ(initLockupHook(kHab, 0x23, 0), TRUE);
  EXPECT_EQ(fake::platform().liveHooks.size(), 2u);
  EXPECT_EQ(fake::platform().liveModuleUses, 1);
  EXPECT_EQ(tuvix::area()->saverQueue.load(), HMQ{0x23});
  releaseLockupHook();
  EXPECT_TRUE(fake::platform().liveHooks.empty());
  EXPECT_EQ(fake::platform().liveModuleUses, 0);
}

// ---- releaseLockupHook ----

TEST_F(Tuvix, ReleaseTakesDownHooksAndModuleButKeepsTheState) {
  ASSERT_EQ(initLockupHook(kHab, kQueue, 0), TRUE);
  setLockupHook("keepme", 0);
  LockupHook(kHab, kFrame);
  // Drops the set-up calls from the log, so the comparison below covers the release alone.
  fake::platform().sequence.clear();
  releaseLockupHook();
  const fake::Platform& p = fake::platform();
  // Hooks come down before the module is freed, because their code lies in it.
  EXPECT_EQ(p.sequence, (std::vector<std::string>{"WinReleaseHook 23", "WinReleaseHook 1", "DosFreeModule"}));
  EXPECT_EQ(p.releases[0], (fake::HookCall{kHab, NULLHANDLE, HK_LOCKUP, entry("LockupHook"), fake::kModule}));
  EXPECT_EQ(p.releases[1], (fake::HookCall{kHab, NULLHANDLE, HK_INPUT, entry("InputHook"), fake::kModule}));
  EXPECT_TRUE(p.liveHooks.empty());
  EXPECT_TRUE(p.alarms.empty());
  // releaseLockupHook works on this process's own record and does not touch the shared area, so
  // blocking, lockup and password outlast the hooks.
  EXPECT_EQ(tuvix::area()->keysBlocked.load(), 1u);
  EXPECT_EQ(tuvix::area()->lockupActive.load(), 1u);
  EXPECT_EQ(storedPassword(), "keepme");
}

// Rows: calls in orders the screen saver does not keep to, each set-up
// succeeding or failing where the row says. Whatever the order, the library
// hands back exactly the module uses it took, never one more; a release
// without hooks set here does nothing at all; and the only alarms are those
// of the failed set-ups.
TEST_F(Tuvix, InitAndReleaseInAnyOrderNeverFreeMoreThanLoaded) {
  enum Step { Init, InitInputRefused, InitLockupRefused, InitLoadFails, InitLookupFails, Release };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::size_t expectAlarms;
    std::size_t expectLiveHooks;
  } cases[] = {
      {"release without init", {Release}, 0, 0},
      {"release twice", {Init, Release, Release}, 0, 0},
      {"init twice, then release", {Init, Init, Release}, 0, 0},
      {"second init refused at the input hook, then release", {Init, InitInputRefused, Release}, 1, 0},
      {"second init refused at the lockup hook, then release", {Init, InitLockupRefused, Release}, 1, 0},
      {"second init cannot load the module, then release", {Init, InitLoadFails, Release}, 1, 0},
      {"second init cannot find an entry, then release", {Init, InitLookupFails, Release}, 1, 0},
      {"failed init, then release", {InitInputRefused, Release}, 1, 0},
      {"failed init, then a good one", {InitLoadFails, Init}, 1, 2},
  };
  for (const Case& c : cases) {
    SetUp();
    fake::Platform& p = fake::platform();
    for (Step step : c.steps) {
      // All three settings are written anew for every step, so a failure meant for one step does
      // not carry over: in {InitLoadFails, Init} the second call loads normally.
      p.refuseHookType = step == InitInputRefused ? HK_INPUT : step == InitLockupRefused ? HK_LOCKUP : 0;
      p.loadResult = step == InitLoadFails ? ERROR_MOD_NOT_FOUND : NO_ERROR;
      p.refuseLookupOf = step == InitLookupFails ? "InputHook" : "";
      if (step == Release)
        releaseLockupHook();
      else
        initLockupHook(kHab, kQueue, 0);
    }
    EXPECT_EQ(p.unheldFrees, 0) << c.name;
    EXPECT_EQ(p.alarms.size(), c.expectAlarms) << c.name;
    EXPECT_EQ(p.liveHooks.size(), c.expectLiveHooks) << c.name;
    // One module use carries both hooks. In {Init, InitInputRefused, Release} the uses go 1, then
    // 0, 1, 0 within the refused call, and the release finds nothing set and returns.
    EXPECT_EQ(p.liveModuleUses, c.expectLiveHooks == 0 ? 0 : 1) << c.name;
    TearDown();
  }
}

TEST_F(Tuvix, ReleaseWithoutInitCallsNothing) {
  // Returns at once because this process has set no hooks; the log is checked before the two flag
  // functions run.
  releaseLockupHook();
  EXPECT_TRUE(fake::platform().sequence.empty());
  unSetLockup();
  releaseInputHook();
  EXPECT_EQ(tuvix::area()->lockupActive.load(), 0u);
  EXPECT_EQ(tuvix::area()->keysBlocked.load(), 0u);
}

// Blocking is a flag in the shared area, so a process that sets no hooks itself can still turn it
// on.
TEST_F(Tuvix, InitInputHookNeedsNoHook) {
  EXPECT_EQ(initInputHook(), TRUE);
  EXPECT_TRUE(fake::platform().sets.empty());
  EXPECT_EQ(tuvix::area()->keysBlocked.load(), 1u);
}

}  // namespace
