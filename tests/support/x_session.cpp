/*
 * Brings up a virtual X server and a window manager for a test, and ends both afterwards. SetUp
 * needs the display number from the server before it can start openbox, which finds the display
 * through the inherited DISPLAY, and it succeeds only after the window manager has announced
 * itself. runX then runs a command on the same display and gives back its exit code.
 */
#include "tests/support/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "tests/support/deadline.h"
#include "tests/support/peer_process.h"

extern char** environ;

namespace {

// Finds the program through PATH and hands it the current environment, so a DISPLAY set earlier
// reaches it. The copied strings give argv writable characters that live until posix_spawnp
// returns.
pid_t spawnFromPath(const std::vector<std::string>& command, posix_spawn_file_actions_t* actions = nullptr) {
  std::vector<std::string> strings = command;
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

void stop(pid_t* pid) {
  // Makes a repeated stop, or one for a process that never started, do nothing; kill with -1 would
  // signal every process it may reach.
  if (*pid <= 0) return;
  kill(*pid, SIGTERM);
  int status = 0;
  if (!waitBefore(*pid, &status, deadlineFromNow())) {
    kill(*pid, SIGKILL);
    waitpid(*pid, &status, 0);
  }
  *pid = -1;
}

// Whether a window manager has announced itself on the display.
bool windowManagerRunning() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  // The call also returns Success when the property is absent, with no items, so the count
  // decides.
  bool running = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                    &format, &items, &after, &data) == Success &&
                 items == 1;
  if (data != nullptr) XFree(data);
  XCloseDisplay(display);
  return running;
}

}  // namespace

void XSession::SetUp() {
  // Xvfb picks a free display number and writes it to the pipe.
  int ready[2];
  // Made without close-on-exec, because Xvfb must inherit the write end whose number it is given.
  ASSERT_EQ(pipe(ready), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, ready[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  server_ = spawnFromPath({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "800x600x24", "-nolisten",
                           "tcp", "-noreset"},
                          &actions);
  posix_spawn_file_actions_destroy(&actions);
  // With this end closed, an Xvfb that dies early gives end of file at once.
  close(ready[1]);
  ASSERT_GT(server_, 0) << "Xvfb could not be started (scripts/install-deps.sh installs it)";
  std::string number;
  char c = 0;
  while (readBefore(ready[0], &c, 1, deadlineFromNow()) == 1 && c != '\n') number += c;
  close(ready[0]);
  ASSERT_FALSE(number.empty()) << "Xvfb named no display";
  // The answer "12" becomes ":12".
  setenv("DISPLAY", (":" + number).c_str(), 1);

  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  windowManager_ = spawnFromPath({"openbox", "--sm-disable"}, &actions);
  posix_spawn_file_actions_destroy(&actions);
  ASSERT_GT(windowManager_, 0) << "openbox could not be started (scripts/install-deps.sh installs it)";
  const Deadline deadline = deadlineFromNow();
  while (!windowManagerRunning()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "openbox did not start managing the display";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void XSession::TearDown() {
  // The window manager goes first, while its server is still there.
  stop(&windowManager_);
  stop(&server_);
}

int runX(const std::vector<std::string>& command) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = spawnFromPath(command, &actions);
  posix_spawn_file_actions_destroy(&actions);
  if (pid <= 0) return -1;
  int status = 0;
  if (!waitBefore(pid, &status, deadlineFromNow())) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  // An exit with 3 gives 3; death by a signal has no exit code and gives -1, like a failed start
  // or a timeout.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
