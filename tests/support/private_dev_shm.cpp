/*
 * Forks a child that covers /dev/shm with its own tmpfs and runs the check there, then brings the
 * check's text back over a pipe and its outcome in the exit status. The parent reads to end of
 * file before it waits for the child, so a long message cannot leave the child blocked on a full
 * pipe; one deadline covers both steps. A second helper uses up the space of /dev/shm with a
 * single growing file.
 */
#include "tests/support/private_dev_shm.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "tests/support/deadline.h"

namespace {
// The child's exit status when it could not set the namespace up.
constexpr int kNoNamespace = 77;
}  // namespace

PrivateDevShmRun runWithPrivateDevShm(std::size_t bytes, const std::function<std::string()>& check) {
  PrivateDevShmRun run;
  if (geteuid() != 0) {
    run.failure = "not root, so no mount namespace of its own";
    return run;
  }
  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    run.failure = std::string("pipe: ") + std::strerror(errno);
    return run;
  }
  pid_t child = fork();
  if (child < 0) {
    run.failure = std::string("fork: ") + std::strerror(errno);
    return run;
  }
  if (child == 0) {
    close(pipeFds[0]);
    std::string options = "mode=1777,size=" + std::to_string(bytes);
    std::string message;
    int status = 0;
    // Private propagation first, so the tmpfs below stays in this namespace.
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
      message = std::string("cannot mount a tmpfs of its own over /dev/shm: ") + std::strerror(errno);
      status = kNoNamespace;
    } else {
      message = check();
      status = message.empty() ? 0 : 1;
    }
    if (!message.empty()) {
      ssize_t ignored = write(pipeFds[1], message.data(), message.size());
      (void)ignored;
    }
    close(pipeFds[1]);
    // _exit leaves out the exit handlers and buffered output that fork copied from the parent,
    // which would otherwise run or appear twice.
    _exit(status);
  }
  // While the parent holds a write end itself, the read below cannot reach end of file.
  close(pipeFds[1]);
  // This makes 30 s, because a check may itself wait up to 10 s for one answer of a peer.
  Deadline deadline = std::chrono::steady_clock::now() + 3 * kPeerPatience;
  char buffer[512];
  ssize_t n;
  while ((n = readBefore(pipeFds[0], buffer, sizeof buffer, deadline)) > 0) run.failure.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  if (!waitBefore(child, &status, deadline)) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    // A hang counts as having run, so a caller that skips on a false `ran` reports a failure
    // instead.
    run.ran = true;
    run.failure = "the check with a private /dev/shm did not end within " +
                  std::to_string(3 * kPeerPatience.count()) + " s; it had said: " + run.failure;
    return run;
  }
  // Only exit status 77 means no namespace; a check ended by a signal did run.
  run.ran = !(WIFEXITED(status) && WEXITSTATUS(status) == kNoNamespace);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return run;
  if (run.failure.empty()) run.failure = "the check ended with wait status " + std::to_string(status);
  return run;
}

std::string fillDevShm() {
  int fd = open("/dev/shm/filler", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return std::string("cannot create /dev/shm/filler: ") + std::strerror(errno);
  std::vector<char> block(64 * 1024, 'x');
  for (;;) {
    ssize_t n = write(fd, block.data(), block.size());
    if (n > 0) continue;
    // Kept before close, which may change errno. The file itself stays, since removing it would
    // free the space again.
    int error = errno;
    close(fd);
    return n < 0 && error == ENOSPC ? "" : std::string("filling /dev/shm: ") + std::strerror(error);
  }
}
