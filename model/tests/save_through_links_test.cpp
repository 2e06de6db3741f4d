// Saving through symbolic links. A link is followed as the kernel's
// protected_symlinks rule would follow it, whatever the machine's setting of
// that rule, so that nobody can plant a link in /tmp that turns another
// user's save into a write over that user's own file; one's own links keep
// leading the save to their targets.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "model/object_file.h"
#include "model/path_walk.h"
#include "model/safe_write.h"
#include "model/tests/object_builders.h"
#include "tests/support/run_as_nobody.h"

namespace {

using ::PrintTo;

const std::string kOld = "the saver's own file\n";
const std::string kNew = "what was saved\n";

ObjectFileStatus save(const std::string& path) {
  return replaceFileSafely(path.c_str(), [](int fd) { return writeAll(fd, kNew.data(), kNew.size()); });
}

std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Who owns a folder or a link: the user who saves (user 65534 when the test
// runs as root), the user running the test (root in CI, who owns the
// scratch folder as root owns /tmp), or a third user, who owns nothing of
// the saver's. Only root can give things to others, so rows with a third
// user need root.
enum class Owner { Saver, Host, Other };

uid_t uidOf(Owner owner) {
  if (geteuid() != 0) return geteuid();
  return owner == Owner::Saver ? 65534 : owner == Owner::Host ? 0 : 65533;
}

// One link of a chain: the folder it lies in and whose the link is.
struct Hop {
  mode_t folderMode;
  Owner folderOwner;
  Owner linkOwner;
};

struct LinkCase {
  const char* name;
  std::vector<Hop> hops;  // the save goes to the first link; each leads to the next, the last to the saver's
  bool toFolder;          // the last link names the saver's folder and the save goes to "LINK/own.lnz"
  bool relative;          // the links name their targets relative to their own folders
  int refusal;            // errno of a refused save; 0: the save goes through
};

class SaveThroughLinks : public testing::TestWithParam<LinkCase> {};

TEST_P(SaveThroughLinks, FollowsOnlyLinksTheKernelsRuleWouldFollow) {
  const LinkCase& c = GetParam();
  const bool needsRoot = std::any_of(c.hops.begin(), c.hops.end(), [](const Hop& hop) {
    return hop.folderOwner == Owner::Other || hop.linkOwner == Owner::Other;
  });
  if (needsRoot && geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";

  ScratchFolder scratch;  // sticky and writable by anyone, root's when root runs the test
  const std::string home = scratch.file("home");
  const std::string own = home + "/own.lnz";
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  writeBytes(own, kOld);
  ASSERT_EQ(chown(home.c_str(), uidOf(Owner::Saver), uidOf(Owner::Saver)), 0);
  ASSERT_EQ(chown(own.c_str(), uidOf(Owner::Saver), uidOf(Owner::Saver)), 0);

  // Made from the last link back to the first, each naming the one after it.
  std::string next = c.toFolder ? "home" : "home/own.lnz";
  for (std::size_t i = c.hops.size(); i-- > 0;) {
    const Hop& hop = c.hops[i];
    const std::string folderName = "hop" + std::to_string(i);
    const std::string folder = scratch.file(folderName);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string link = folder + "/link.lnz";
    const std::string target = c.relative ? "../" + next : scratch.file(next);
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), uidOf(hop.linkOwner), uidOf(hop.linkOwner)), 0);
    ASSERT_EQ(chown(folder.c_str(), uidOf(hop.folderOwner), uidOf(hop.folderOwner)), 0);
    ASSERT_EQ(chmod(folder.c_str(), hop.folderMode), 0);
    next = folderName + "/link.lnz";
  }
  const std::string path = scratch.file(next) + (c.toFolder ? "/own.lnz" : "");

  const std::string failure = runAsNobody([&]() -> std::string {
    errno = 0;
    const ObjectFileStatus status = save(path);
    const int error = errno;
    if (c.refusal == 0 && status != OBJ_OK)
      return std::string("the save through the link failed: ") + std::strerror(error);
    if (c.refusal != 0 && (status != OBJ_OPEN_FAILED || error != c.refusal))
      return "expected OBJ_OPEN_FAILED with " + std::string(std::strerror(c.refusal)) + ", got status " +
             std::to_string(status) + " with " + std::strerror(error);
    return "";
  });
  EXPECT_EQ(failure, "");
  EXPECT_EQ(readBytes(own), c.refusal == 0 ? kNew : kOld);
  EXPECT_EQ(folderEntries(home), std::vector<std::string>{"own.lnz"});
  for (std::size_t i = 0; i < c.hops.size(); ++i) {
    const std::string folder = scratch.file("hop" + std::to_string(i));
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"link.lnz"}) << "hop " << i;
    EXPECT_TRUE(std::filesystem::is_symlink(folder + "/link.lnz")) << "hop " << i;
  }
}

constexpr mode_t kLikeTmp = 01777;
INSTANTIATE_TEST_SUITE_P(
    Links, SaveThroughLinks,
    testing::Values(
        LinkCase{"AnotherUsersLinkInAStickyFolderAnyoneMayWrite",
                 {{kLikeTmp, Owner::Host, Owner::Other}},
                 false,
                 false,
                 EACCES},
        LinkCase{"OwnLinkInAStickyFolderAnyoneMayWrite", {{kLikeTmp, Owner::Host, Owner::Saver}}, false, true, 0},
        LinkCase{"LinkOfTheFoldersOwnerInAStickyFolderAnyoneMayWrite",
                 {{kLikeTmp, Owner::Other, Owner::Other}},
                 false,
                 false,
                 0},
        LinkCase{"AnotherUsersLinkInAFolderAnyoneMayWriteThatIsNotSticky",
                 {{0777, Owner::Host, Owner::Other}},
                 false,
                 true,
                 0},
        LinkCase{"AnotherUsersLinkInAStickyFolderOnlyItsOwnerMayWrite",
                 {{01755, Owner::Host, Owner::Other}},
                 false,
                 false,
                 0},
        LinkCase{
            "AnotherUsersLinkInAStickyFolderItsGroupMayWrite", {{01775, Owner::Host, Owner::Other}}, false, false, 0},
        LinkCase{"OwnLinkLeadingToAnotherUsersLinkInAStickyFolder",
                 {{kLikeTmp, Owner::Host, Owner::Saver}, {kLikeTmp, Owner::Host, Owner::Other}},
                 false,
                 true,
                 EACCES},
        LinkCase{"ChainOfLinksEachTheRuleFollows",
                 {{0755, Owner::Host, Owner::Other}, {kLikeTmp, Owner::Host, Owner::Saver}},
                 false,
                 false,
                 0},
        LinkCase{"AnotherUsersLinkToAFolderInAStickyFolderAnyoneMayWrite",
                 {{kLikeTmp, Owner::Host, Owner::Other}},
                 true,
                 false,
                 EACCES},
        LinkCase{
            "OwnLinkToAFolderInAStickyFolderAnyoneMayWrite", {{kLikeTmp, Owner::Host, Owner::Saver}}, true, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Rewriting an object file's header in place goes through links as a save
// does: not through another user's link in a sticky folder anyone may write.
TEST(SaveThroughLinks, HeaderRewriteFollowsNoOtherUsersLinkInAStickyFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  const std::string oldHeader = "01_0000_0000_0000_00_00_00_00_0_N_\r\n";
  struct Case {
    const char* name;
    Owner linkOwner;
    ObjectFileStatus status;
    int error;
    bool rewritten;
  } cases[] = {
      {"another user's link", Owner::Other, OBJ_OPEN_FAILED, EACCES, false},
      {"the saver's own link", Owner::Saver, OBJ_OK, 0, true},
  };
  for (const Case& c : cases) {
    ScratchFolder scratch;
    const std::string own = scratch.file("own.lnz"), link = scratch.file("link.lnz");
    writeBytes(own, oldHeader);
    ASSERT_EQ(chown(own.c_str(), uidOf(Owner::Saver), uidOf(Owner::Saver)), 0);
    ASSERT_EQ(symlink("own.lnz", link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), uidOf(c.linkOwner), uidOf(c.linkOwner)), 0);
    const std::string failure = runAsNobody([&]() -> std::string {
      OwnedObject object;
      object->header.setting1 = 7;
      errno = 0;
      const ObjectFileStatus status = rewriteObjectHeader(link.c_str(), object.get());
      const int error = errno;
      if (status != c.status || (c.error != 0 && error != c.error))
        return "status " + std::to_string(status) + " with " + std::strerror(error);
      return "";
    });
    EXPECT_EQ(failure, "") << c.name;
    EXPECT_EQ(readBytes(own) != oldHeader, c.rewritten) << c.name;
  }
}

// Rows: chains of one's own links in a private folder. The walk follows as
// many links as the kernel does in one path and gives up on a longer chain
// or a loop without touching anything.
TEST(SaveThroughLinks, FollowsAsManyLinksAsTheKernelAndNoMore) {
  struct Case {
    const char* name;
    int links;  // a chain of this many links ending at the file; 0: a link to itself
    bool saved;
  } cases[] = {
      {"the most links one path may follow", kMostLinksFollowed, true},
      {"one link more", kMostLinksFollowed + 1, false},
      {"a link to itself", 0, false},
  };
  for (const Case& c : cases) {
    ScratchFolder scratch;
    const std::string own = scratch.file("own.lnz");
    writeBytes(own, kOld);
    std::string first = scratch.file("loop");
    if (c.links == 0) {
      ASSERT_EQ(symlink("loop", first.c_str()), 0);
    } else {
      std::string next = "own.lnz";
      for (int i = c.links; i > 0; --i) {
        first = scratch.file("link" + std::to_string(i));
        ASSERT_EQ(symlink(next.c_str(), first.c_str()), 0);
        next = "link" + std::to_string(i);
      }
    }
    const std::vector<std::string> before = folderEntries(scratch.path());
    errno = 0;
    EXPECT_EQ(save(first), c.saved ? OBJ_OK : OBJ_OPEN_FAILED) << c.name;
    if (!c.saved) {
      EXPECT_EQ(errno, ELOOP) << c.name;
    }
    EXPECT_EQ(readBytes(own), c.saved ? kNew : kOld) << c.name;
    EXPECT_EQ(folderEntries(scratch.path()), before) << c.name << ": every link stays and nothing is added";
  }
}

// Rows: names as a user types them, relative to the current folder, with
// "..", "." and a trailing "/", walked as the kernel walks them.
TEST(SaveThroughLinks, RelativeNamesAreWalkedFromTheCurrentFolder) {
  ScratchFolder scratch;
  ASSERT_EQ(mkdir(scratch.file("sub").c_str(), 0755), 0);
  writeBytes(scratch.file("own.lnz"), kOld);
  ASSERT_EQ(symlink("sub/..", scratch.file("up").c_str()), 0);
  struct Case {
    const char* name;
    const char* path;
    int refusal;       // 0: saved
    const char* file;  // where it is saved, relative to the scratch folder
  } cases[] = {
      {"a plain name", "plain.lnz", 0, "plain.lnz"},
      {"through a folder and back", "sub/../back.lnz", 0, "back.lnz"},
      {"through a link to a folder and its parent", "up/./sub/../linked.lnz", 0, "linked.lnz"},
      {"a folder by a trailing slash", "sub/", EISDIR, nullptr},
      {"a folder by its parent", "sub/..", EISDIR, nullptr},
      {"a file taken for a folder", "own.lnz/", ENOTDIR, nullptr},
      {"in a folder that is not there", "none/new.lnz", ENOENT, nullptr},
  };
  for (const Case& c : cases) {
    const UniqueFd home(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(home);
    ASSERT_EQ(chdir(scratch.path().c_str()), 0);
    errno = 0;
    const ObjectFileStatus status = save(c.path);
    const int error = errno;
    ASSERT_EQ(fchdir(home.get()), 0);
    if (c.refusal == 0) {
      EXPECT_EQ(status, OBJ_OK) << c.name << ": " << std::strerror(error);
      EXPECT_EQ(readBytes(scratch.file(c.file)), kNew) << c.name;
    } else {
      EXPECT_EQ(status, OBJ_OPEN_FAILED) << c.name;
      EXPECT_EQ(error, c.refusal) << c.name << ": " << std::strerror(error);
    }
  }
  EXPECT_EQ(readBytes(scratch.file("own.lnz")), kOld);
  EXPECT_EQ(folderEntries(scratch.path()),
            (std::vector<std::string>{"back.lnz", "linked.lnz", "own.lnz", "plain.lnz", "sub", "up"}));
  EXPECT_EQ(folderEntries(scratch.file("sub")), std::vector<std::string>{});
}

}  // namespace
