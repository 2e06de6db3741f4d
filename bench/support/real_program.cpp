/*
 * Runs programs in child processes with a chosen environment, and builds a private Xvfb on top of
 * that. The XServer constructor looks for Xvfb along PATH, passes it the write end of a pipe
 * through spawn, and waits with lineWithin for the display number it reports. An empty display
 * name marks every failure on that path, and the destructor stops the server if one was started.
 */
#include "bench/support/real_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>

extern "C" char** environ;

using Clock = std::chrono::steady_clock;

pid_t spawn(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
            const std::vector<std::string>& env, const std::string& output, int keep) {
  std::vector<char*> argv, envp;
  // execve takes pointers to mutable characters, so they point into local copies, complete before
  // the first pointer is taken: growing the vector later could move the strings.
  std::vector<std::string> storage = args;
  storage.insert(storage.begin(), program);
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = env;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::fflush(stdout);
  const pid_t child = fork();
  if (child != 0) return child;
  const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(out, STDERR_FILENO) < 0 || chdir(folder.c_str()) != 0) _exit(127);
  // Clearing the close-on-exec flag happens in the child alone, so the parent's descriptor keeps
  // it.
  if (keep >= 0) fcntl(keep, F_SETFD, 0);
  execve(program.c_str(), argv.data(), envp.data());
  _exit(127);
}

std::string lineWithin(int fd, double seconds) {
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  std::string line;
  while (line.find('\n') == std::string::npos) {
    // Recomputed on each pass, so the limit covers the whole line and not each read; under 1 ms
    // left rounds to 0 and counts as expired.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd ready{fd, POLLIN, 0};
    if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) return {};
    char buffer[64];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return {};
    line.append(buffer, static_cast<std::size_t>(got));
  }
  return line.substr(0, line.find('\n'));
}

std::vector<std::string> programEnvironment(const std::vector<std::string>& settings) {
  std::set<std::string> replaced{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
  for (const std::string& setting : settings) replaced.insert(setting.substr(0, setting.find('=')));
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    if (replaced.count(text.substr(0, text.find('='))) == 0) env.push_back(text);
  }
  env.insert(env.end(), settings.begin(), settings.end());
  return env;
}

XServer::XServer(const std::string& folder, const std::string& screen) {
  std::string xvfb;
  const char* path = std::getenv("PATH");
  for (std::string rest = path ? path : ""; xvfb.empty() && !rest.empty();) {
    const std::string dir = rest.substr(0, rest.find(':'));
    // "/usr/bin:/bin" gives "/usr/bin" first and leaves "/bin"; the last entry leaves nothing,
    // which ends the loop.
    rest = rest.find(':') == std::string::npos ? "" : rest.substr(rest.find(':') + 1);
    if (!dir.empty() && access((dir + "/Xvfb").c_str(), X_OK) == 0) xvfb = dir + "/Xvfb";
  }
  if (xvfb.empty()) return;
  int channel[2];
  if (pipe2(channel, O_CLOEXEC) != 0) return;
  server_ = spawn(xvfb, {"-displayfd", std::to_string(channel[1]), "-nolisten", "tcp", "-screen", "0", screen + "x24"},
                  folder, programEnvironment({}), folder + "/xvfb.log", channel[1]);
  // With the parent's copy closed, the read below sees end of file as soon as Xvfb exits, instead
  // of waiting out the 30 seconds.
  close(channel[1]);
  const std::string number = lineWithin(channel[0], 30);
  close(channel[0]);
  if (number.empty()) {
    std::fprintf(stderr, "Xvfb did not start (see %s/xvfb.log); using the offscreen platform\n", folder.c_str());
    end();
    return;
  }
  display_ = ":" + number;
}

XServer::~XServer() { end(); }

std::string XServer::description() const {
  return display_.empty() ? "Qt's offscreen platform (no Xvfb)" : "Xvfb, display " + display_;
}

void XServer::end() {
  // Also covers a failed fork: kill with -1 would signal every process the user may signal.
  if (server_ <= 0) return;
  kill(server_, SIGTERM);
  waitpid(server_, nullptr, 0);
  server_ = -1;
}
