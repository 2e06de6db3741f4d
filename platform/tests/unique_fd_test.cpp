// The owning descriptor: it closes what it holds on every way out, hands it
// over when asked, and does not disturb errno while closing on a failure path.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

#include "platform/unique_fd.h"

namespace {

bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

int openNull() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

TEST(UniqueFd, ClosesWhatItHoldsWhenItGoes) {
  int raw = -1;
  {
    const UniqueFd fd(openNull());
    raw = fd.get();
    ASSERT_TRUE(fd);
    EXPECT_TRUE(isOpen(raw));
  }
  EXPECT_FALSE(isOpen(raw));
}

TEST(UniqueFd, MovingHandsTheDescriptorOverAndClosesTheOneReplaced) {
  UniqueFd first(openNull());
  UniqueFd second(openNull());
  const int kept = first.get(), replaced = second.get();
  second = std::move(first);
  EXPECT_FALSE(first);
  EXPECT_EQ(second.get(), kept);
  EXPECT_TRUE(isOpen(kept));
  EXPECT_FALSE(isOpen(replaced));
}

TEST(UniqueFd, ReleaseLeavesTheDescriptorOpenForTheCaller) {
  int raw = -1;
  {
    UniqueFd fd(openNull());
    raw = fd.release();
    EXPECT_FALSE(fd);
  }
  EXPECT_TRUE(isOpen(raw));
  ::close(raw);
}

TEST(UniqueFd, CloseReportsWhetherTheCloseWorked) {
  UniqueFd fd(openNull());
  const int raw = fd.get();
  EXPECT_TRUE(fd.close());
  EXPECT_FALSE(fd);
  EXPECT_FALSE(isOpen(raw));
  // Closed twice by mistake: the second close of the same number fails.
  UniqueFd stale(raw);
  EXPECT_FALSE(stale.close());
  EXPECT_TRUE(UniqueFd().close());
}

TEST(UniqueFd, ClosingOnTheWayOutOfAFailureKeepsErrno) {
  UniqueFd fd(openNull());
  ::close(fd.get());  // its close will now fail with EBADF
  errno = ENOENT;
  fd.reset();
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
