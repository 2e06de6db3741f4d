// A real X server (Xvfb) with a window manager (openbox) on it, for tests
// that must see what a person at the keyboard and other X clients can do.
// Started once for a test program through a GoogleTest environment, so that
// DISPLAY names it before anything opens a display.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <vector>

class XSession final : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;

 private:
  pid_t server_ = -1;
  pid_t windowManager_ = -1;
};

// Runs `command` (a program found on PATH, and its arguments) against the
// session's display and waits for it. Returns its exit status, -1 when it
// could not be run or did not end in time.
int runX(const std::vector<std::string>& command);
