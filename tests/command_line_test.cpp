// The programs' command lines, run as processes as a person runs them, with
// no display: --help and --version answer on standard output with status 0
// and need no window; an unknown option or an extra operand is one line on
// standard error and status 2; an argument that starts with "-" is never a
// file name, unless it comes after "--".
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/deadline.h"
#include "tests/support/named_rows.h"
#include "tests/support/peer_process.h"
#include "tests/support/run_as_nobody.h"

namespace {

using ::PrintTo;

std::string contentOf(const std::string& path) {
  std::ifstream file(path);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::vector<std::string> entriesOf(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

struct Outcome {
  int exitStatus = -1;
  std::string out;
  std::string err;
};

// Runs `program` in `folder` (its current folder, home and configuration
// folder) with standard input from /dev/null and no display of any kind.
Outcome run(const std::string& program, const std::vector<std::string>& arguments, const ScratchFolder& folder) {
  const std::string home = folder.file("home");
  const std::string work = folder.file("work");
  std::vector<std::string> environment;
  for (const std::string& entry : currentEnvironment()) {
    const std::string name = entry.substr(0, entry.find('='));
    if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM" && name != "HOME" &&
        name != "XDG_CONFIG_HOME" && name != "PRAXOLIN_DESKTOP_PROFILE")
      environment.push_back(entry);
  }
  environment.push_back("HOME=" + home);
  environment.push_back("XDG_CONFIG_HOME=" + home + "/.config");
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> storage{program};
  storage.insert(storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : storage) argv.push_back(argument.data());
  argv.push_back(nullptr);

  const std::string outFile = folder.file("out"), errFile = folder.file("err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, work.c_str());
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  Outcome outcome;
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    outcome.err = "cannot start " + program;
    return outcome;
  }
  int status = 0;
  if (!waitBefore(pid, &status, deadlineFromNow())) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    outcome.err = program + " did not end in time";
    return outcome;
  }
  outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  outcome.out = contentOf(outFile);
  outcome.err = contentOf(errFile);
  return outcome;
}

const std::string kEditor = EDITOR_PATH;
const std::string kPassword = DESKTOP_PASSWORD_PATH;
const std::string kVersion = PRAXOLIN_VERSION;

std::string misuse(const std::string& program, const std::string& problem) {
  return "^" + program + ": " + problem + "\\. Try '" + program + " --help' for more information\\.\n$";
}

struct Row {
  const char* name;
  const std::string* program;
  std::vector<std::string> arguments;
  int exitStatus;
  // Whole-output patterns (ECMAScript); an empty pattern wants no output.
  std::string out;
  std::string err;
};

// What each program says without a display once it has read its command
// line and gone on to its work.
const std::string kNoDisplay = "^praxolin: no display to open the window on[^\n]*\n$";
const std::string kNoPassword = "^praxolin-desktop-password: no password was given; the password was not changed\\.\n$";
const std::string kEditorUsage = "^Usage: praxolin \\[OPTION\\]\\.\\.\\. \\[--\\] \\[FILE\\.lnz\\]\n[\\s\\S]*--version[\\s\\S]*\n$";
const std::string kPasswordUsage = "^Usage: praxolin-desktop-password \\[OPTION\\]\n[\\s\\S]*--version[\\s\\S]*\n$";
// GNU's form: the program, the package, the version, then copyright and licence.
const std::string kVersionTail = "\nCopyright \\(C\\) 2026 The PRAXOLIN authors\\.\nLicense MIT[\\s\\S]*\n$";

class CommandLine : public ::testing::TestWithParam<Row> {};

TEST_P(CommandLine, AnswersAsGnuProgramsDoAndNeverTakesAnOptionForAFile) {
  const Row& row = GetParam();
  ScratchFolder folder;
  ASSERT_EQ(mkdir(folder.file("home").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(folder.file("work").c_str(), 0700), 0);
  const Outcome outcome = run(*row.program, row.arguments, folder);
  EXPECT_EQ(outcome.exitStatus, row.exitStatus) << outcome.err;
  if (row.out.empty())
    EXPECT_EQ(outcome.out, "");
  else
    EXPECT_TRUE(std::regex_search(outcome.out, std::regex(row.out))) << "standard output:\n" << outcome.out;
  if (row.err.empty())
    EXPECT_EQ(outcome.err, "");
  else
    EXPECT_TRUE(std::regex_search(outcome.err, std::regex(row.err))) << "standard error:\n" << outcome.err;
  // Nothing is written where it runs, nor in its home: no file named after an
  // option, no profile.
  EXPECT_EQ(entriesOf(folder.file("work")), std::vector<std::string>{});
  EXPECT_EQ(entriesOf(folder.file("home")), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Programs, CommandLine,
    ::testing::Values(
        Row{"EditorHelp", &kEditor, {"--help"}, 0, kEditorUsage, ""},
        Row{"EditorHelpAfterAFile", &kEditor, {"object.lnz", "--help"}, 0, kEditorUsage, ""},
        Row{"EditorHelpBeatsExtraOperands", &kEditor, {"a.lnz", "b.lnz", "--help"}, 0, kEditorUsage, ""},
        Row{"EditorVersion", &kEditor, {"--version"}, 0, "^praxolin \\(PRAXOLIN\\) " + kVersion + kVersionTail, ""},
        Row{"EditorUnknownLongOption", &kEditor, {"--bogus"}, 2, "", misuse("praxolin", "unrecognized option '--bogus'")},
        Row{"EditorUnknownShortOption", &kEditor, {"-h"}, 2, "", misuse("praxolin", "unrecognized option '-h'")},
        Row{"EditorUnknownOptionBeforeHelp", &kEditor, {"--bogus", "--help"}, 2, "",
            misuse("praxolin", "unrecognized option '--bogus'")},
        Row{"EditorFileNameLikeAnOption", &kEditor, {"-weird.lnz"}, 2, "",
            misuse("praxolin", "unrecognized option '-weird\\.lnz'")},
        Row{"EditorLoneDash", &kEditor, {"-"}, 2, "", misuse("praxolin", "unrecognized option '-'")},
        Row{"EditorTwoFiles", &kEditor, {"a.lnz", "b.lnz"}, 2, "", misuse("praxolin", "extra operand 'b\\.lnz'")},
        // Past "--" every argument is a file name: the editor goes on to
        // open its window, which needs the display it does not have.
        Row{"EditorDashFileAfterDoubleDash", &kEditor, {"--", "-weird.lnz"}, 1, "", kNoDisplay},
        Row{"EditorHelpAfterDoubleDashIsAFile", &kEditor, {"--", "--help"}, 1, "", kNoDisplay},
        Row{"EditorTwoFilesAfterDoubleDash", &kEditor, {"--", "a.lnz", "-b.lnz"}, 2, "",
            misuse("praxolin", "extra operand '-b\\.lnz'")},
        Row{"PasswordHelp", &kPassword, {"--help"}, 0, kPasswordUsage, ""},
        Row{"PasswordVersion", &kPassword, {"--version"}, 0,
            "^praxolin-desktop-password \\(PRAXOLIN\\) " + kVersion + kVersionTail, ""},
        Row{"PasswordUnknownOption", &kPassword, {"--bogus"}, 2, "",
            misuse("praxolin-desktop-password", "unrecognized option '--bogus'")},
        Row{"PasswordOperand", &kPassword, {"secret"}, 2, "",
            misuse("praxolin-desktop-password", "extra operand 'secret'")},
        Row{"PasswordHelpBeatsAnOperand", &kPassword, {"secret", "--help"}, 0, kPasswordUsage, ""},
        Row{"PasswordOperandAfterDoubleDash", &kPassword, {"--", "--help"}, 2, "",
            misuse("praxolin-desktop-password", "extra operand '--help'")},
        // "--" alone ends the options and leaves nothing: the program asks
        // for the password, and standard input has none.
        Row{"PasswordDoubleDashAlone", &kPassword, {"--"}, 1, "", kNoPassword}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
