#include "lockup/lock_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "services/debug_trace.h"
#include "services/own_programs.h"

extern char** environ;

namespace {

constexpr const char kProgramName[] = "praxolin-lock";
// The lock answers at once, apart from its wait for another client's grab
// (about a second) and the check of a password (a fraction of a second
// after a delay of at most a minute). Past these it is taken as hung.
constexpr std::chrono::seconds kStartPatience{10};
constexpr std::chrono::seconds kAnswerPatience{90};

enum class Read { kLine, kEnd, kTimeout };

// One line from the lock, without its newline.
Read readLine(int fd, std::string* line, std::chrono::seconds patience) {
  const auto giveUp = std::chrono::steady_clock::now() + patience;
  line->clear();
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
    if (left.count() <= 0) return Read::kTimeout;
    pollfd ready{fd, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled == 0) return Read::kTimeout;
    char c = 0;
    const ssize_t got = polled < 0 ? -1 : read(fd, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return Read::kEnd;
    if (c == '\n') return Read::kLine;
    *line += c;
  }
}

void endLock(LockProgram* lock, bool kill) {
  if (lock->channel >= 0) close(lock->channel);
  lock->channel = -1;
  if (lock->pid > 0) {
    if (kill) ::kill(lock->pid, SIGKILL);
    waitpid(lock->pid, nullptr, 0);
  }
  lock->pid = -1;
  lock->saverWindow = 0;
}

}  // namespace

bool startLock(LockProgram* lock, std::string* why) {
  const std::string program = ownProgramPath(kProgramName);
  if (program.empty()) {
    *why = std::string(kProgramName) + " is neither beside this program nor in " + installedProgramFolder();
    return false;
  }
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    *why = std::string("socketpair: ") + std::strerror(errno);
    return false;
  }
  // The lock gets its end as descriptor 3 and nothing else of this process.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
  posix_spawn_file_actions_addclosefrom_np(&actions, 4);
  std::string path = program, flag = "--channel", fd = "3";
  char* argv[] = {path.data(), flag.data(), fd.data(), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  if (spawned != 0) {
    close(ends[0]);
    *why = "cannot start " + program + ": " + std::strerror(spawned);
    return false;
  }
  lock->pid = pid;
  lock->channel = ends[0];
  std::string line;
  if (readLine(lock->channel, &line, kStartPatience) == Read::kLine && line.rfind("locked ", 0) == 0) {
    lock->saverWindow = std::strtoul(line.c_str() + 7, nullptr, 16);
    PLATFORM_TRACE(kTraceHooks, "lockup: %s (process %d) holds the screen, %s", kProgramName, static_cast<int>(pid),
                   line.c_str());
    return true;
  }
  *why = line.rfind("cannot ", 0) == 0 ? kProgramName + (": " + line) : kProgramName + std::string(" did not lock");
  endLock(lock, true);
  return false;
}

bool lockHeld(LockProgram* lock) {
  if (lock->pid <= 0) return false;
  if (waitpid(lock->pid, nullptr, WNOHANG) == 0) return true;
  lock->pid = -1;
  endLock(lock, false);
  return false;
}

UnlockAnswer askToUnlock(LockProgram* lock, const char* password, std::size_t length) {
  if (!lockHeld(lock)) return UnlockAnswer::kGone;
  std::string request = "unlock ";
  request.append(password, length);
  request += '\n';
  const ssize_t sent = send(lock->channel, request.data(), request.size(), MSG_NOSIGNAL);
  const bool whole = sent == static_cast<ssize_t>(request.size());
  sodium_memzero(request.data(), request.size());
  std::string answer;
  const Read outcome = whole ? readLine(lock->channel, &answer, kAnswerPatience) : Read::kEnd;
  if (outcome == Read::kTimeout) return UnlockAnswer::kRefused;  // hung: the screen stays locked
  if (outcome == Read::kEnd) {
    // The lock closes its end only as it ends: unlocked at its prompt, or
    // killed.
    endLock(lock, false);
    return UnlockAnswer::kGone;
  }
  if (answer == "unlocked") {
    endLock(lock, false);
    return UnlockAnswer::kUnlocked;
  }
  return UnlockAnswer::kRefused;
}
