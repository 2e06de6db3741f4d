// The shared area seen from several processes, each with the built library
// loaded: what one process sets the others see, and when the last one goes
// (however it goes) nothing of it is left for the next.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hooks/shared_area.h"
#include "tests/support/peer_process.h"
#include "tests/support/state_folder.h"

namespace {

// A tuvix_peer run with the given steps; standard input and output are
// pipes, so a "hold" step lasts until finish() or kill9().
class Peer : public PeerProcess {
 public:
  explicit Peer(const std::vector<std::string>& steps) : PeerProcess(TUVIX_PEER_PATH, steps) {}
};

std::string report() {
  Peer peer({"report"});
  return peer.line();
}

// The object's bytes, read from outside without attaching (attaching would
// zero a left-over area and so hide what was left).
struct ObjectBytes {
  bool exists = false;
  bool passwordZero = true;
  bool allZero = true;
};
ObjectBytes inspect(const std::string& path) {
  ObjectBytes result;
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return result;
  void* p = mmap(nullptr, sizeof(tuvix::SharedArea), PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  if (p == MAP_FAILED) return result;
  result.exists = true;
  const auto* bytes = static_cast<const unsigned char*>(p);
  for (std::size_t i = 0; i < sizeof(tuvix::SharedArea); ++i) {
    if (bytes[i] == 0) continue;
    result.allZero = false;
    if (i >= offsetof(tuvix::SharedArea, unlockPassword)) result.passwordZero = false;
  }
  munmap(p, sizeof(tuvix::SharedArea));
  return result;
}

class TuvixProcesses : public ::testing::Test {
 protected:
  PrivateStateFolder stateFolder;  // the peers inherit it
  std::string name = stateFolder.file("tuvix");
};

TEST_F(TuvixProcesses, StateSetByOneIsSeenByAnother) {
  Peer holder({"block", "password:hunter2", "hold"});
  ASSERT_EQ(holder.line(), "ready");
  EXPECT_EQ(report(), "keys=1");
  ObjectBytes bytes = inspect(name);
  EXPECT_TRUE(bytes.exists);
  EXPECT_FALSE(bytes.passwordZero) << "the password lies in the shared object";
  holder.finish();
}

// Rows: how the last process goes away.
TEST_F(TuvixProcesses, AreaIsResetWhenTheLastProcessGoes) {
  struct Case {
    const char* name;
    bool kill;
  } cases[] = {
      {"last process ends normally", false},
      {"last process is killed", true},
  };
  for (const Case& c : cases) {
    {
      Peer holder({"block", "password:hunter2", "hold"});
      ASSERT_EQ(holder.line(), "ready") << c.name;
      if (c.kill)
        holder.kill9();
      else
        holder.finish();
    }
    if (!c.kill) {
      // A process that leaves normally zeroes the area on its way out.
      EXPECT_TRUE(inspect(name).allZero) << c.name;
    }
    // The next process starts from zero either way...
    EXPECT_EQ(report(), "keys=0") << c.name;
    // ...and leaves nothing behind, the password included.
    ObjectBytes after = inspect(name);
    EXPECT_TRUE(after.allZero) << c.name;
    EXPECT_TRUE(after.passwordZero) << c.name;
  }
}

// While one process stays, another coming and going does not reset the area.
TEST_F(TuvixProcesses, AreaSurvivesWhileAnyProcessStays) {
  Peer stayer({"hold"});
  ASSERT_EQ(stayer.line(), "ready");
  {
    Peer blocker({"block", "hold"});
    ASSERT_EQ(blocker.line(), "ready");
    blocker.kill9();
  }
  EXPECT_EQ(report(), "keys=1");
  stayer.finish();
  EXPECT_EQ(report(), "keys=0");
}

// A process that holds the area's lock byte and does not let go (stopped,
// or hung in a debugger) must not hang the user's other programs at loading
// the library: they give up after a few seconds and report the failure
// where the library reports it, at initLockupHook.
TEST_F(TuvixProcesses, StuckLockHolderDelaysButNeverHangsTheNext) {
  int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(posix_fallocate(fd, 0, sizeof(tuvix::SharedArea)), 0);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 1;
  ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0);
  Peer peer({"init", "report"});
  EXPECT_EQ(peer.line(), "init=FALSE") << "a program that cannot share the area says so";
  EXPECT_EQ(peer.line(), "keys=0");
  EXPECT_EQ(peer.finish(), 0);
  close(fd);
  EXPECT_EQ(report(), "keys=0") << "with the holder gone the area is usable again";
}

// Rows: what happens to the area's file while a process holds it mapped.
// The holder neither dies nor loses its way: its next call attaches to the
// user's current file, which the next process then shares.
TEST_F(TuvixProcesses, FileCutShortOrRemovedUnderAHolder) {
  struct Case {
    const char* name;
    bool remove;
  } cases[] = {
      {"the file is cut to nothing", false},
      {"the file is removed", true},
  };
  for (const Case& c : cases) {
    Peer holder({"hold", "report", "block", "hold"});
    ASSERT_EQ(holder.line(), "ready") << c.name;
    if (c.remove)
      ASSERT_EQ(unlink(name.c_str()), 0) << c.name;
    else
      ASSERT_EQ(truncate(name.c_str(), 0), 0) << c.name;
    holder.send("go");
    EXPECT_EQ(holder.line(), "keys=0") << c.name << ": the holder reads its area after the change";
    ASSERT_EQ(holder.line(), "ready") << c.name << ": the holder survived initInputHook";
    EXPECT_EQ(report(), "keys=1") << c.name << ": the next process shares the holder's new area";
    EXPECT_EQ(holder.finish(), 0) << c.name;
  }
}

}  // namespace
