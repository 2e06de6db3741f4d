// praxolin-desktop-password end to end: the program run as a person runs it
// (with the two entries on its standard input), then the desktop locked up
// and unlocked with what it stored.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/lockup.h"
#include "platform/pmwin.h"
#include "tests/support/deadline.h"
#include "tests/support/peer_process.h"
#include "tests/support/run_as_nobody.h"
#include "tests/support/x_session.h"

namespace {

std::string contentOf(const std::string& path) {
  std::ifstream file(path);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

struct Outcome {
  int exitStatus = -1;
  std::string errors;
};

// Runs the program with `input` as its standard input (a file, not a
// terminal) and the desktop profile at `profile`.
Outcome setPassword(const ScratchFolder& folder, const std::string& input, const std::string& profile) {
  std::string inputFile = folder.file("input"), errorFile = folder.file("errors");
  std::ofstream(inputFile) << input;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inputFile.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> envStrings;
  for (const std::string& e : currentEnvironment())
    if (e.rfind("PRAXOLIN_DESKTOP_PROFILE=", 0) != 0) envStrings.push_back(e);
  envStrings.push_back("PRAXOLIN_DESKTOP_PROFILE=" + profile);
  std::vector<char*> envp;
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = DESKTOP_PASSWORD_PATH;
  char* argv[] = {program.data(), nullptr};
  Outcome outcome;
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return outcome;
  int status = 0;
  if (!waitBefore(pid, &status, deadlineFromNow())) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    outcome.errors = "praxolin-desktop-password did not end within " + std::to_string(kPeerPatience.count()) + " s";
    return outcome;
  }
  outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.errors = contentOf(errorFile);
  return outcome;
}

class DesktopPassword : public ::testing::Test {
 protected:
  ScratchFolder folder;
  std::string profile = folder.file("config/praxolin/desktop.ini");
  HAB hab = NULLHANDLE;
  void SetUp() override {
    hab = WinInitialize(0);
    setenv("PRAXOLIN_DESKTOP_PROFILE", profile.c_str(), 1);
  }
  void TearDown() override { unsetenv("PRAXOLIN_DESKTOP_PROFILE"); }
};

// Rows: what the person types twice. Only a password the screen saver can
// hand over is set; anything else is refused with a message that says why
// and leaves no profile behind.
TEST_F(DesktopPassword, SetsOnlyAPasswordTheScreenSaverCanHandOver) {
  struct Case {
    const char* name;
    std::string input;
    std::string password;       // set when the row succeeds
    const char* messageAbout;  // what the refusal must mention; null: success
  } cases[] = {
      {"the same entry twice", "open sesame\nopen sesame\n", "open sesame", nullptr},
      {"fifteen characters, the most there is", "123456789012345\n123456789012345\n", "123456789012345", nullptr},
      {"sixteen characters", "1234567890123456\n1234567890123456\n", "", "at most 15"},
      {"a line of 300 characters", std::string(300, 'x') + "\n" + std::string(300, 'x') + "\n", "", "at most 15"},
      {"two different entries", "open sesame\nopen sesame!\n", "", "differ"},
      {"the empty password", "\n\n", "", "empty"},
      {"only one entry", "open sesame\n", "", "second time"},
  };
  for (const Case& c : cases) {
    unlink(profile.c_str());
    Outcome outcome = setPassword(folder, c.input, profile);
    if (c.messageAbout != nullptr) {
      EXPECT_EQ(outcome.exitStatus, 1) << c.name;
      EXPECT_NE(outcome.errors.find(c.messageAbout), std::string::npos) << c.name << ": " << outcome.errors;
      EXPECT_NE(access(profile.c_str(), F_OK), 0) << c.name << ": nothing was written";
      continue;
    }
    ASSERT_EQ(outcome.exitStatus, 0) << c.name << ": " << outcome.errors;
    struct stat info {};
    ASSERT_EQ(stat(profile.c_str(), &info), 0) << c.name;
    EXPECT_EQ(info.st_mode & 0777, 0600u) << c.name;
    EXPECT_EQ(info.st_uid, geteuid()) << c.name;
    std::string content = contentOf(profile);
    EXPECT_EQ(content.find(c.password), std::string::npos) << c.name << ": the password itself is not kept";
    EXPECT_NE(content.find("$argon2id$"), std::string::npos) << c.name;
    ASSERT_EQ(WinLockupSystem(hab), TRUE) << c.name;
    EXPECT_EQ(WinUnlockSystem(hab, "wrong"), FALSE) << c.name;
    EXPECT_EQ(WinUnlockSystem(hab, c.password.c_str()), TRUE) << c.name;
  }
}

// A profile that was there before keeps its other settings and ends up
// private to its user; one that is not a plain file of the user's own is
// left alone.
TEST_F(DesktopPassword, ExistingProfileIsReplacedWholeOrLeftAlone) {
  ASSERT_EQ(setPassword(folder, "first\nfirst\n", profile).exitStatus, 0);
  std::ofstream(profile, std::ios::app) << "[Other]\nKeep=1\n";
  ASSERT_EQ(chmod(profile.c_str(), 0644), 0);
  ASSERT_EQ(setPassword(folder, "second\nsecond\n", profile).exitStatus, 0);
  struct stat info {};
  ASSERT_EQ(stat(profile.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_NE(contentOf(profile).find("Keep=1"), std::string::npos);
  ASSERT_EQ(WinLockupSystem(hab), TRUE);
  EXPECT_EQ(WinUnlockSystem(hab, "first"), FALSE);
  EXPECT_EQ(WinUnlockSystem(hab, "second"), TRUE);

  std::string elsewhere = folder.file("elsewhere.ini");
  std::ofstream(elsewhere) << "[Other]\nKeep=1\n";
  ASSERT_EQ(unlink(profile.c_str()), 0);
  ASSERT_EQ(symlink(elsewhere.c_str(), profile.c_str()), 0);
  Outcome outcome = setPassword(folder, "third\nthird\n", profile);
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_NE(outcome.errors.find("not a plain file"), std::string::npos) << outcome.errors;
  EXPECT_EQ(contentOf(elsewhere), "[Other]\nKeep=1\n");
}

// Rows: the profile's folder. The password is stored only in a folder of
// the user's own that nobody else may write, where nobody else can swap the
// profile for a link between the check and the write.
TEST_F(DesktopPassword, StoresOnlyInAPrivateFolderOfTheUsersOwn) {
  struct Case {
    const char* name;
    mode_t mode;
    bool stored;
  } cases[] = {
      {"private folder", 0700, true},
      {"folder others may read", 0755, true},
      {"folder the group may write", 0770, false},
      {"folder everyone may write", 0777, false},
      {"folder everyone may write, sticky", 01777, false},
  };
  const std::string config = folder.file("config/praxolin");
  ASSERT_EQ(setPassword(folder, "first\nfirst\n", profile).exitStatus, 0) << "makes the folders";
  for (const Case& c : cases) {
    ASSERT_EQ(unlink(profile.c_str()), 0) << c.name;
    ASSERT_EQ(chmod(config.c_str(), c.mode), 0) << c.name;
    Outcome outcome = setPassword(folder, "second\nsecond\n", profile);
    EXPECT_EQ(outcome.exitStatus, c.stored ? 0 : 1) << c.name << ": " << outcome.errors;
    EXPECT_EQ(access(profile.c_str(), F_OK) == 0, c.stored) << c.name;
    if (!c.stored) {
      EXPECT_NE(outcome.errors.find("not your own private folder"), std::string::npos) << c.name << ": " << outcome.errors;
    }
    ASSERT_EQ(chmod(config.c_str(), 0700), 0);
    if (!c.stored) {
      ASSERT_EQ(setPassword(folder, "first\nfirst\n", profile).exitStatus, 0);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new XSession);
  return RUN_ALL_TESTS();
}
