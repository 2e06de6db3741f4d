// The shared area's rules about whose file it uses, where that file lies and
// what it starts with. Permission cases run as an unprivileged user, since
// root passes every permission check.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "hooks/shared_area.h"
#include "hooks/tests/fake_platform.h"
#include "hooks/tuvix.h"
#include "platform/messages.h"
#include "tests/support/private_dev_shm.h"
#include "tests/support/run_as_nobody.h"
#include "tests/support/state_folder.h"

namespace {

constexpr uid_t kNobody = 65534;
constexpr const char* kAreaName = "tuvix";

// Creates the area file at `path` with `mode`, filled with a visible
// pattern (as a stale area of a crashed process would be).
bool plantArea(const std::string& path, mode_t mode) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, mode);
  if (fd < 0) return false;
  bool ok = fchmod(fd, mode) == 0 && ftruncate(fd, sizeof(tuvix::SharedArea)) == 0;
  if (ok) {
    void* p = mmap(nullptr, sizeof(tuvix::SharedArea), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ok = p != MAP_FAILED;
    if (ok) {
      auto* a = static_cast<tuvix::SharedArea*>(p);
      a->keysBlocked.store(1);
      a->lockupActive.store(1);
      std::memcpy(a->unlockPassword, "stale secret", 13);
      munmap(p, sizeof(tuvix::SharedArea));
    }
  }
  close(fd);
  return ok;
}

bool areaIsAllZero() {
  const auto* bytes = reinterpret_cast<const unsigned char*>(tuvix::area());
  for (std::size_t i = 0; i < sizeof(tuvix::SharedArea); ++i)
    if (bytes[i] != 0) return false;
  return true;
}

// A folder at `path` owned by `owner` with `mode`.
bool makeFolder(const std::string& path, uid_t owner, mode_t mode) {
  return mkdir(path.c_str(), 0700) == 0 && chown(path.c_str(), owner, owner) == 0 && chmod(path.c_str(), mode) == 0;
}

// Attaches as this process's user and says what went wrong, if anything:
// the result must be `expect`, nothing planted may reach the area in use,
// and when the area is not shared initLockupHook must fail with one alarm
// before loading anything, since hooks without it would not do what the
// screen saver needs.
std::string attachAndCheck(tuvix::AttachResult expect) {
  fake::reset();
  tuvix::AttachResult result = tuvix::attachArea(kAreaName);
  std::string problems;
  if (result != expect) problems += "attach gave " + std::to_string(static_cast<int>(result)) + "; ";
  if (!areaIsAllZero()) problems += "planted content reached the area in use; ";
  if (result != tuvix::AttachResult::Shared) {
    if (initLockupHook(1, 2, 0) != FALSE) problems += "init succeeded on a private area; ";
    if (fake::platform().alarms.size() != 1) problems += "no single alarm; ";
    if (!fake::platform().loads.empty()) problems += "went on to load the module; ";
  }
  tuvix::detachArea();
  return problems;
}

TEST(SharedArea, CreatedPrivateToTheUserInItsStateFolder) {
  PrivateStateFolder folder;
  ASSERT_EQ(tuvix::attachArea(kAreaName), tuvix::AttachResult::Shared);
  struct stat info {};
  ASSERT_EQ(stat(folder.file(kAreaName).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_uid, geteuid());
  EXPECT_EQ(static_cast<std::size_t>(info.st_size), sizeof(tuvix::SharedArea));
  EXPECT_EQ(static_cast<std::size_t>(info.st_blocks) * 512, sizeof(tuvix::SharedArea)) << "every page reserved";
  EXPECT_TRUE(tuvix::areaIsShared());
  tuvix::detachArea();
}

// Rows: what lies in the user's own state folder under the area's name, put
// there by the user or by another user; what attaching then gives.
TEST(SharedArea, ForeignOpenOrStaleFilesNeverLeak) {
  enum class Plant { RootsArea, OwnArea, Link, Fifo };
  struct Case {
    const char* name;
    Plant plant;
    mode_t mode;
    tuvix::AttachResult expect;
  } cases[] = {
      {"another user's private file", Plant::RootsArea, 0600, tuvix::AttachResult::Refused},
      {"another user's file open to all", Plant::RootsArea, 0666, tuvix::AttachResult::Refused},
      {"own file open to all", Plant::OwnArea, 0666, tuvix::AttachResult::Refused},
      {"own file readable by the group", Plant::OwnArea, 0640, tuvix::AttachResult::Refused},
      {"a link to an own private file", Plant::Link, 0600, tuvix::AttachResult::Refused},
      {"a FIFO", Plant::Fifo, 0600, tuvix::AttachResult::Refused},
      {"own stale file left by a crash", Plant::OwnArea, 0600, tuvix::AttachResult::Shared},
  };
  if (geteuid() != 0) GTEST_SKIP() << "needs root to plant another user's file";
  for (const Case& c : cases) {
    ScratchFolder scratch;
    std::string run = scratch.file("run");
    ASSERT_TRUE(makeFolder(run, kNobody, 0700)) << c.name;
    std::string area = run + "/" + kAreaName;
    if (c.plant == Plant::RootsArea) {
      ASSERT_TRUE(plantArea(area, c.mode)) << c.name;
    }
    std::string failure = runAsNobody([&]() -> std::string {
      setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
      bool planted = true;
      if (c.plant == Plant::OwnArea) planted = plantArea(area, c.mode);
      if (c.plant == Plant::Link) planted = plantArea(run + "/elsewhere", c.mode) && symlink("elsewhere", area.c_str()) == 0;
      if (c.plant == Plant::Fifo) planted = mkfifo(area.c_str(), c.mode) == 0;
      return planted ? attachAndCheck(c.expect) : "could not plant";
    });
    EXPECT_EQ(failure, "") << c.name;
  }
}

// Loads a copy of the built library, as a program of the user does (its
// desktop calls bind to this program's fake), and says what went wrong: the
// copy attaches to the user's area by its own rules when it loads, and
// nothing planted may reach it. With `expectShared`, initLockupHook must
// succeed; otherwise it must fail with one alarm.
std::string loadCopyAndCheck(const std::string& copy, bool expectShared) {
  fake::reset();
  void* library = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::string("cannot load the copy: ") + dlerror();
  auto inputHook = reinterpret_cast<BOOL (*)(HAB, QMSG*, ULONG)>(dlsym(library, "InputHook"));
  auto init = reinterpret_cast<BOOL (*)(HAB, HMQ, ULONG)>(dlsym(library, "initLockupHook"));
  if (inputHook == nullptr || init == nullptr) return "the copy lacks its entries";
  std::string problems;
  QMSG msg{};
  msg.msg = WM_CHAR;
  if (inputHook(1, &msg, 0) != FALSE) problems += "a planted flag reached the area in use; ";
  BOOL result = init(1, 2, 0);
  if (result != (expectShared ? TRUE : FALSE)) problems += expectShared ? "init failed; " : "init succeeded; ";
  if (fake::platform().alarms.size() != (expectShared ? 0u : 1u)) problems += "wrong number of alarms; ";
  return problems;
}

// Rows: names that another user (root here) made in /dev/shm before the
// user's first program ran, and where the user's session folder stands;
// whether the library then shares its area. Names in /dev/shm prove nothing
// about who made them, so the old fixed names must not matter at all, and a
// state folder that is not the user's own private one is never used. Each
// row runs on a /dev/shm of its own, so the names it plants reach nobody
// else.
TEST(SharedArea, NamesOthersMadeFirstNeitherBlockNorFeedTheArea) {
  enum class Session { Unset, Own, Others };
  struct Case {
    const char* name;
    Session session;
    bool fixedNamesTaken;  // the old fixed names, planted by another user
    mode_t folderMode;     // of a planted /dev/shm/praxolin-65534; 0: none
    uid_t folderOwner;
    bool folderIsLink;
    bool expectShared;
  } cases[] = {
      {"old fixed names taken by another user", Session::Unset, true, 0, 0, false, true},
      {"state folder made first by another user", Session::Unset, false, 0700, 0, false, false},
      {"state folder of the user's own that others may enter", Session::Unset, false, 0755, kNobody, false, false},
      {"state folder is a link to a folder of the user's", Session::Unset, false, 0700, kNobody, true, false},
      {"private session folder, whatever lies in /dev/shm", Session::Own, true, 0700, 0, false, true},
      {"session folder of another user is passed over", Session::Others, true, 0, 0, false, true},
  };
  if (geteuid() != 0) GTEST_SKIP() << "needs root to plant names as another user";
  ScratchFolder scratch;
  // The copy is made before dropping privileges; after that nothing of the
  // checkout or the build tree is read.
  std::string copy = scratch.file("libtuvix.so");
  ASSERT_TRUE(std::filesystem::copy_file(TUVIX_LIBRARY_PATH, copy));
  for (const Case& c : cases) {
    std::string session = scratch.file(std::string("session-") + std::to_string(&c - cases));
    ASSERT_TRUE(makeFolder(session, c.session == Session::Others ? 0 : kNobody, 0700)) << c.name;
    PrivateDevShmRun run = runWithPrivateDevShm(1 << 20, [&]() -> std::string {
      if (c.fixedNamesTaken && (!plantArea("/dev/shm/tuvix-65534", 0600) || !plantArea("/dev/shm/praxolin-hooks-65534", 0600)))
        return "could not plant the fixed names";
      std::string folder = "/dev/shm/praxolin-65534";
      if (c.folderIsLink) {
        if (!makeFolder("/dev/shm/target", c.folderOwner, c.folderMode) || symlink("target", folder.c_str()) != 0)
          return "could not plant the link";
      } else if (c.folderMode != 0 && !makeFolder(folder, c.folderOwner, c.folderMode)) {
        return "could not plant the folder";
      }
      return runAsNobody([&]() -> std::string {
        if (c.session == Session::Unset)
          unsetenv("XDG_RUNTIME_DIR");
        else
          setenv("XDG_RUNTIME_DIR", session.c_str(), 1);
        unsetenv("TUVIX_AREA_NAME");
        return loadCopyAndCheck(copy, c.expectShared);
      });
    });
    if (!run.ran) GTEST_SKIP() << "needs a mount namespace of its own: " << run.failure;
    EXPECT_EQ(run.failure, "") << c.name;
  }
}

TEST(SharedArea, LastToLeaveZeroesIt) {
  PrivateStateFolder folder;
  ASSERT_EQ(tuvix::attachArea(kAreaName), tuvix::AttachResult::Shared);
  setLockupHook("secret", 0);
  initInputHook();
  tuvix::detachArea();
  // Look at the file from outside, without attaching (which would zero it).
  int fd = open(folder.file(kAreaName).c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  void* p = mmap(nullptr, sizeof(tuvix::SharedArea), PROT_READ, MAP_SHARED, fd, 0);
  ASSERT_NE(p, MAP_FAILED);
  const auto* bytes = static_cast<const unsigned char*>(p);
  std::size_t nonzero = 0;
  for (std::size_t i = 0; i < sizeof(tuvix::SharedArea); ++i) nonzero += bytes[i] != 0;
  EXPECT_EQ(nonzero, 0u);
  munmap(p, sizeof(tuvix::SharedArea));
  close(fd);
}

}  // namespace
