// The shared area's rules about whose object it uses and what it starts
// with. Permission cases run as an unprivileged user, since root passes
// every permission check.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "hooks/shared_area.h"
#include "hooks/tests/fake_platform.h"
#include "hooks/tuvix.h"
#include "tests/support/run_as_nobody.h"

namespace {

std::string uniqueName(const char* what) { return std::string("/tuvix-area-") + what + "-" + std::to_string(getpid()); }

// Creates the object as the current user, with `mode`, filled with a
// visible pattern (as a stale area of a crashed process would be).
bool plantObject(const std::string& name, mode_t mode) {
  int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, mode);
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

TEST(SharedArea, CreatedPrivateToTheUser) {
  std::string name = uniqueName("mode");
  ASSERT_EQ(tuvix::attachArea(name.c_str()), tuvix::AttachResult::Shared);
  struct stat info {};
  ASSERT_EQ(stat(("/dev/shm" + name).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_uid, geteuid());
  EXPECT_EQ(static_cast<std::size_t>(info.st_size), sizeof(tuvix::SharedArea));
  EXPECT_TRUE(tuvix::areaIsShared());
  tuvix::detachArea();
  shm_unlink(name.c_str());
}

// Rows: who plants the object and how; what attaching then gives. Nothing
// of a refused object may reach the area in use, and a stale object of our
// own is zeroed before use.
TEST(SharedArea, ForeignOpenOrStaleObjectsNeverLeak) {
  struct Case {
    const char* name;
    bool plantedByRoot;  // else by the unprivileged user itself
    mode_t mode;
    tuvix::AttachResult expect;
  } cases[] = {
      {"another user's private object", true, 0600, tuvix::AttachResult::Refused},
      {"another user's object open to all", true, 0666, tuvix::AttachResult::Refused},
      {"own object open to all", false, 0666, tuvix::AttachResult::Refused},
      {"own object readable by the group", false, 0640, tuvix::AttachResult::Refused},
      {"own stale object left by a crash", false, 0600, tuvix::AttachResult::Shared},
  };
  if (geteuid() != 0) GTEST_SKIP() << "needs root to plant another user's object";
  for (const Case& c : cases) {
    std::string name = uniqueName("planted");
    if (c.plantedByRoot) {
      ASSERT_TRUE(plantObject(name, c.mode)) << c.name;
    }
    std::string failure = runAsNobody([&]() -> std::string {
      if (!c.plantedByRoot && !plantObject(name, c.mode)) return "could not plant";
      fake::reset();
      tuvix::AttachResult result = tuvix::attachArea(name.c_str());
      std::string problems;
      if (result != c.expect) problems += "unexpected attach result; ";
      if (!areaIsAllZero()) problems += "planted content reached the area in use; ";
      if (result == tuvix::AttachResult::Refused) {
        // The hooks cannot work without the shared area: init says so.
        if (initLockupHook(1, 2, 0) != FALSE) problems += "init succeeded on a private area; ";
        if (fake::platform().alarms.size() != 1) problems += "no single alarm; ";
        if (!fake::platform().loads.empty()) problems += "went on to load the module; ";
      }
      tuvix::detachArea();
      shm_unlink(name.c_str());
      return problems;
    });
    EXPECT_EQ(failure, "") << c.name;
    shm_unlink(name.c_str());
  }
}

TEST(SharedArea, LastToLeaveZeroesIt) {
  std::string name = uniqueName("last");
  ASSERT_EQ(tuvix::attachArea(name.c_str()), tuvix::AttachResult::Shared);
  setLockupHook("secret", 0);
  initInputHook();
  tuvix::detachArea();
  // Look at the object from outside, without attaching (which would zero it).
  int fd = shm_open(name.c_str(), O_RDONLY, 0);
  ASSERT_GE(fd, 0);
  void* p = mmap(nullptr, sizeof(tuvix::SharedArea), PROT_READ, MAP_SHARED, fd, 0);
  ASSERT_NE(p, MAP_FAILED);
  const auto* bytes = static_cast<const unsigned char*>(p);
  std::size_t nonzero = 0;
  for (std::size_t i = 0; i < sizeof(tuvix::SharedArea); ++i) nonzero += bytes[i] != 0;
  EXPECT_EQ(nonzero, 0u);
  munmap(p, sizeof(tuvix::SharedArea));
  close(fd);
  shm_unlink(name.c_str());
}

}  // namespace
