// Programs measured as people run them: exec'd in a process of their own,
// shown on an X server (Xvfb) that the benchmark starts for itself.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A child process that runs `program` with `args`, in `folder`, with the
// environment `env`; its standard output and error go to `output` (a
// path), and `keep` is the one descriptor it inherits besides those (-1:
// none).
pid_t spawn(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
            const std::vector<std::string>& env, const std::string& output, int keep);

// Reads a line from `fd` within `seconds`; empty when none came (the
// writer ended, or the time ran out).
std::string lineWithin(int fd, double seconds);

// The environment a program gets: this one, less the display settings
// (DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM) and whatever `settings` set,
// plus `settings` ("NAME=value" each).
std::vector<std::string> programEnvironment(const std::vector<std::string>& settings);

// The X server a program is shown on: Xvfb with one screen of `screen`
// ("WIDTHxHEIGHT"), on a display it picks itself (-displayfd), when the
// system has it; otherwise none, and programs draw with Qt's offscreen
// platform. Its log goes to `folder`/xvfb.log.
class XServer {
 public:
  XServer(const std::string& folder, const std::string& screen);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // ":N", or empty for the offscreen platform.
  const std::string& display() const { return display_; }
  std::string description() const;

 private:
  void end();

  pid_t server_ = -1;
  std::string display_;
};
