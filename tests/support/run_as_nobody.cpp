/*
 * Runs a check in a forked child that has given up root's user, group and extra groups, collects
 * its text from a pipe and then reaps it; without root the check runs in this very process.
 * ScratchFolder supplies a temporary folder in which such a child can create files.
 */
#include "tests/support/run_as_nobody.h"

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "tests/support/deadline.h"

namespace {
constexpr uid_t kNobody = 65534;
}

std::string runAsNobody(const std::function<std::string()>& check) {
  if (geteuid() != 0) return check();

  int pipeFds[2];
  if (pipe(pipeFds) != 0) return std::string("pipe: ") + std::strerror(errno);
  pid_t child = fork();
  if (child < 0) return std::string("fork: ") + std::strerror(errno);
  if (child == 0) {
    close(pipeFds[0]);
    std::string message;
    // The groups go first, since after setresuid the process may no longer change them. Real,
    // effective and saved ids are all set, so no root id is left to return to.
    if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
        setresuid(kNobody, kNobody, kNobody) != 0) {
      message = std::string("cannot drop to user 65534: ") + std::strerror(errno);
    } else {
      message = check();
    }
    if (!message.empty()) {
      ssize_t ignored = write(pipeFds[1], message.data(), message.size());
      (void)ignored;
    }
    close(pipeFds[1]);
    _exit(message.empty() ? 0 : 1);
  }
  close(pipeFds[1]);
  std::string message;
  char buffer[512];
  ssize_t n;
  Deadline deadline = deadlineFromNow();
  while ((n = readBefore(pipeFds[0], buffer, sizeof buffer, deadline)) > 0) {
    message.append(buffer, static_cast<size_t>(n));
  }
  close(pipeFds[0]);
  int status = 0;
  if (!waitBefore(child, &status, deadline)) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return "the check as user 65534 did not end within " + std::to_string(kPeerPatience.count()) + " s";
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  // Reached when the child ended without writing, by a signal for example. This is the raw wait
  // status, so an exit code of 3 shows as 768.
  if (message.empty()) message = "child ended with status " + std::to_string(status);
  return message;
}

ScratchFolder::ScratchFolder() {
  char pattern[] = "/tmp/praxolin-test-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  // World-writable with the sticky bit, like /tmp, so that an unprivileged
  // child can create its own files here while root-made files stay root's.
  chmod(path_.c_str(), 01777);
}

ScratchFolder::~ScratchFolder() {
  // With an error_code remove_all does not throw on a file it cannot remove, which matters in a
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}
