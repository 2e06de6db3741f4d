// The shared area seen from several processes, each with the built library
// loaded: what one process sets the others see, and when the last one goes
// (however it goes) nothing of it is left for the next.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hooks/shared_area.h"
#include "tests/support/peer_process.h"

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
ObjectBytes inspect(const std::string& name) {
  ObjectBytes result;
  int fd = shm_open(name.c_str(), O_RDONLY, 0);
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
  std::string name = "/tuvix-proc-" + std::to_string(getpid());
  void SetUp() override { setenv("TUVIX_AREA_NAME", name.c_str(), 1); }
  void TearDown() override { shm_unlink(name.c_str()); }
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

}  // namespace
