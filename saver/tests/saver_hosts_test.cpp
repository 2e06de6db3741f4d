// The saver run by the screen-saver hosts people already use, unchanged:
// xscreensaver (a ~/.xscreensaver naming it, activated with
// xscreensaver-command) and xsecurelock (XSECURELOCK_SAVER). Each must get
// the objects drawn on the screen in their colours and, when the host is
// done, the saver gone within a second. On an Xvfb of the test's own.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "saver/tests/cube_object.h"
#include "tests/support/deadline.h"
#include "tests/support/named_rows.h"
#include "tests/support/run_as_nobody.h"
#include "tests/support/x_session.h"

// Xlib last: its macros (None, Status...) break GoogleTest's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using ::PrintTo;
using namespace std::chrono_literals;

// Two cubes with different colour codes (2 red, 4 green), so that the screen
// shows that each object of the list was drawn in its own colour.
constexpr unsigned long kRed = 0xFF0000;
constexpr unsigned long kGreen = 0x00FF00;


// The folder of objects the saver shows: a red and a green cube.
std::string writeObjects(const ScratchFolder& scratch) {
  const std::string folder = scratch.file("data/praxolin/objects");
  std::filesystem::create_directories(folder);
  writeCube(folder + "/red.lnz", "01_0100_0200_0200_10_10_10_02_0_N_");
  writeCube(folder + "/green.lnz", "01_0100_0200_0200_10_10_10_04_0_N_");
  return folder;
}

std::string contentsOf(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whether `program` is an executable file in a folder of PATH.
bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':'))
    if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// The first of `programs` that is not installed, or "".
std::string missing(const std::vector<std::string>& programs) {
  for (const std::string& program : programs)
    if (!onPath(program)) return program;
  return "";
}

// A host, started from PATH with `environment` added to ours and its output
// in a file. xscreensaver launches no saver when it runs as root, so with
// `unprivileged` a root test runs it as user 65534, as a person would run it.
struct Host {
  pid_t pid = -1;
  std::string logFile;

  Host(std::vector<std::string> command, const std::vector<std::string>& environment, const std::string& log,
       bool unprivileged)
      : logFile(log) {
    std::vector<char*> argv;
    for (std::string& s : command) argv.push_back(s.data());
    argv.push_back(nullptr);
    // Ours, with the names that `environment` sets left out.
    std::vector<std::string> env = environment;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      bool replaced = false;
      for (const std::string& set : environment)
        replaced = replaced || entry.compare(0, set.find('=') + 1, set, 0, set.find('=') + 1) == 0;
      if (!replaced) env.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    pid = fork();
    if (pid == 0) {
      const int out = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(127);
      if (unprivileged && geteuid() == 0 &&
          (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0))
        _exit(126);
      execvpe(argv[0], argv.data(), envp.data());
      _exit(127);
    }
  }
  ~Host() { end(); }
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  // The last lines the host wrote: a saver it restarts again and again
  // fills its log with the same lines.
  std::string log() const {
    const std::string text = contentsOf(logFile);
    std::size_t start = text.size();
    for (int lines = 0; lines <= 30 && start > 0; ++lines) {
      const std::size_t newline = text.rfind('\n', start - 1);
      start = newline == std::string::npos ? 0 : newline;
    }
    return start == 0 ? text : text.substr(start + 1);
  }
  // Ends the host with SIGTERM, as a session ends it, and waits for it.
  void end() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    if (!waitBefore(pid, &status, deadlineFromNow())) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    pid = -1;
  }
};

// The processes and their parents, from /proc.
std::map<pid_t, pid_t> parents() {
  std::map<pid_t, pid_t> parent;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // "pid (comm) state ppid ...": the name may hold spaces and parentheses.
    const std::string stat = contentsOf(entry.path() / "stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int up = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &up) == 2) parent[std::stoi(name)] = up;
  }
  return parent;
}

// The program `program` running below `host`, or -1.
pid_t saverBelow(pid_t host, const std::string& program) {
  const std::filesystem::path saver = std::filesystem::canonical(program);
  const std::map<pid_t, pid_t> parent = parents();
  for (const auto& [pid, up] : parent) {
    std::error_code error;
    if (std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error) != saver) continue;
    for (pid_t p = up; p > 1; p = parent.count(p) ? parent.at(p) : 0)
      if (p == host) return pid;
  }
  return -1;
}

// How a process that another one started is seen to end: gone, or a zombie
// with its wait status (the last field of its stat), which we collect when it
// was orphaned to us.
struct Ending {
  bool ended = false;
  bool statusKnown = false;
  int status = 0;
};

Ending endingOf(pid_t pid) {
  Ending ending;
  const std::string stat = contentsOf("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  if (stat.empty() || close == std::string::npos) {
    ending.ended = true;
    return ending;
  }
  if (stat[close + 2] != 'Z') return ending;
  ending.ended = true;
  ending.statusKnown = std::sscanf(stat.c_str() + stat.find_last_of(' ', stat.size() - 2), " %d", &ending.status) == 1;
  waitpid(pid, nullptr, WNOHANG);
  return ending;
}

// Waits until `deadline` at most for `pid` to end.
Ending waitForEnd(pid_t pid, std::chrono::steady_clock::time_point deadline) {
  Ending ending = endingOf(pid);
  while (!ending.ended && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
    ending = endingOf(pid);
  }
  return ending;
}

// The colours the screen shows besides black, as any client sees them.
std::set<unsigned long> colorsOnScreen(Display* display) {
  std::set<unsigned long> colors;
  const Window root = DefaultRootWindow(display);
  const int width = DisplayWidth(display, DefaultScreen(display));
  const int height = DisplayHeight(display, DefaultScreen(display));
  XImage* image =
      XGetImage(display, root, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return colors;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (const unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFF; pixel != 0) colors.insert(pixel);
  XDestroyImage(image);
  return colors;
}

// Looks at the screen until both objects' colours are there, for a host's
// start-up time at most; the last sight.
std::set<unsigned long> watchForObjects(Display* display) {
  const Deadline deadline = deadlineFromNow();
  std::set<unsigned long> colors;
  do {
    std::this_thread::sleep_for(100ms);
    colors = colorsOnScreen(display);
  } while ((!colors.count(kRed) || !colors.count(kGreen)) && std::chrono::steady_clock::now() < deadline);
  return colors;
}

// Waits for the host to start the saver `program`; its pid, or -1.
pid_t waitForSaver(pid_t host, const std::string& program) {
  const Deadline deadline = deadlineFromNow();
  pid_t saver = saverBelow(host, program);
  while (saver < 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
    saver = saverBelow(host, program);
  }
  return saver;
}

std::string describe(const Ending& ending) {
  if (!ending.ended) return "still running";
  if (!ending.statusKnown) return "ended, collected by its host";
  if (WIFSIGNALED(ending.status)) return "ended by signal " + std::to_string(WTERMSIG(ending.status));
  return "exited with status " + std::to_string(WEXITSTATUS(ending.status));
}

// Once asked to, the host ends the saver with SIGTERM within a second (of
// the asking, the host's own work included).
void expectEndedBySigterm(pid_t saver, const std::function<void()>& askHost, const std::string& hostLog) {
  ASSERT_FALSE(endingOf(saver).ended) << "the saver ended before its host was done:\n" << hostLog;
  const auto asked = std::chrono::steady_clock::now();
  askHost();
  const Ending ending = waitForEnd(saver, asked + 1000ms);
  EXPECT_TRUE(ending.ended) << "the saver was still running a second after its host was asked to end it";
  if (ending.statusKnown) {
    EXPECT_TRUE(WIFSIGNALED(ending.status) && WTERMSIG(ending.status) == SIGTERM) << describe(ending);
  }
}

// The saver that xscreensaver is to run. As user 65534 it may not reach the
// build tree (a checkout under /root, say), so it then runs a copy in the
// scratch folder: the program needs no file beside it when given a folder.
std::string saverReachableBy65534(const ScratchFolder& scratch) {
  if (geteuid() != 0) return SAVER_PROGRAM;
  const std::string copy = scratch.file("praxolin-saver");
  std::filesystem::copy_file(SAVER_PROGRAM, copy);
  std::filesystem::permissions(copy, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                         std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                         std::filesystem::perms::others_exec);
  return copy;
}

// The lines of ~/.xscreensaver that make it show one program at once, with
// no fading and no splash window in the way.
void writeXscreensaverSettings(const std::string& home, const std::string& programLine) {
  std::ofstream out(home + "/.xscreensaver");
  out << "mode:\t\tone\n"
         "selected:\t0\n"
         "timeout:\t1:00:00\n"
         "lock:\t\tFalse\n"
         "splash:\t\tFalse\n"
         "fade:\t\tFalse\n"
         "unfade:\t\tFalse\n"
         "programs:\t"
      << programLine << " \\n\n";
}

struct XscreensaverRow {
  std::string name;
  // The options on the programs line, before the folder.
  std::vector<std::string> options;
  // How xscreensaver is made to let the saver go.
  std::function<void(Host*)> finish;
};

class Xscreensaver : public ::testing::TestWithParam<XscreensaverRow> {};

TEST_P(Xscreensaver, RunsTheSaverThatItsProgramsListNames) {
  if (const std::string absent = missing({"Xvfb", "xscreensaver", "xscreensaver-command"}); !absent.empty())
    GTEST_SKIP() << absent << " is not installed (scripts/install-deps.sh installs it)";
  ScratchFolder home;
  const std::string folder = writeObjects(home);
  const std::string program = saverReachableBy65534(home);
  // A line of the list as the README shows it: a name, then the command.
  std::string programLine = "\"Wireframe objects\" " + program;
  for (const std::string& option : GetParam().options) programLine += " " + option;
  writeXscreensaverSettings(home.path(), programLine + " --folder " + folder);
  Host host({"xscreensaver", "-no-splash", "-verbose"}, {"HOME=" + home.path()}, home.file("host.log"), true);
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  // The daemon answers commands once it has settled on the display.
  const Deadline deadline = deadlineFromNow();
  while (runX({"xscreensaver-command", "-activate"}) != 0) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "xscreensaver did not take the command:\n" << host.log();
    std::this_thread::sleep_for(100ms);
  }
  const pid_t saver = waitForSaver(host.pid, program);
  ASSERT_GT(saver, 0) << "xscreensaver started no praxolin-saver:\n" << host.log();
  EXPECT_EQ(watchForObjects(display), (std::set<unsigned long>{kRed, kGreen})) << host.log();
  expectEndedBySigterm(
      saver, [&] { GetParam().finish(&host); }, host.log());
  host.end();
  XCloseDisplay(display);
}

INSTANTIATE_TEST_SUITE_P(Hosts, Xscreensaver,
                         ::testing::Values(
                             // As a person writes it, the window left to $XSCREENSAVER_WINDOW.
                             XscreensaverRow{"DeactivatedByCommand",
                                             {"--seed", "7", "--fps", "20"},
                                             [](Host*) {
                                               ASSERT_EQ(runX({"xscreensaver-command", "-deactivate"}), 0);
                                             }},
                             // As Debian's own programs list has its hacks: with --root, which
                             // under a screen saver means the window it names.
                             XscreensaverRow{
                                 "WithRootEndedWithItsSession", {"--root"}, [](Host* host) { host->end(); }}),
                         [](const auto& info) { return info.param.name; });

// xsecurelock starts its saver with "-root" and the window in
// $XSCREENSAVER_WINDOW, and no other argument: the objects come from the
// default folder under $XDG_DATA_HOME.
TEST(Xsecurelock, RunsTheSaverNamedInXsecurelockSaver) {
  if (const std::string absent = missing({"Xvfb", "xsecurelock"}); !absent.empty())
    GTEST_SKIP() << absent << " is not installed (scripts/install-deps.sh installs it)";
  ScratchFolder scratch;
  writeObjects(scratch);
  // Its password prompt appears only on a key press, which nobody makes.
  Host host({"xsecurelock"}, {"XSECURELOCK_SAVER=" SAVER_PROGRAM, "XDG_DATA_HOME=" + scratch.file("data")},
            scratch.file("host.log"), false);
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const pid_t saver = waitForSaver(host.pid, SAVER_PROGRAM);
  ASSERT_GT(saver, 0) << "xsecurelock started no praxolin-saver:\n" << host.log();
  EXPECT_EQ(watchForObjects(display), (std::set<unsigned long>{kRed, kGreen})) << host.log();
  expectEndedBySigterm(
      saver, [&] { host.end(); }, host.log());
  XCloseDisplay(display);
}

// A window that goes while it is looked at is an X error; the test goes on
// and fails on what it then sees, rather than Xlib ending it.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  XSetErrorHandler(ignoreXError);
  // The hosts' own helpers die before the saver does, and a saver orphaned so
  // comes to this process, which can then see how it ended.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  ::testing::InitGoogleTest(&argc, argv);
  // Without Xvfb each test says so and is skipped.
  if (onPath("Xvfb")) ::testing::AddGlobalTestEnvironment(new XSession);
  return RUN_ALL_TESTS();
}
