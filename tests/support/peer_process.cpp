#include "tests/support/peer_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "tests/support/deadline.h"

extern char** environ;

std::vector<std::string> currentEnvironment() {
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  return environment;
}

std::vector<std::string> environmentWithLibraryPath(const std::string& libraryPath) {
  std::vector<std::string> environment;
  for (const std::string& e : currentEnvironment())
    if (e.rfind("LD_LIBRARY_PATH=", 0) != 0) environment.push_back(e);
  environment.push_back("LD_LIBRARY_PATH=" + libraryPath);
  return environment;
}

PeerProcess::PeerProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment)
    : program_(program) {
  // Close-on-exec, so that a peer started while another runs does not
  // inherit that one's pipes (and keep its input from ever ending); the
  // dup2 below gives this peer its own two ends without the flag.
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0) return;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  // The peer must not hold our ends: its own copy of the write end of its
  // input would keep it from ever seeing end of file.
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);

  // posix_spawn takes non-const strings; these copies live until it returns.
  std::vector<std::string> argStrings;
  argStrings.reserve(arguments.size() + 1);
  argStrings.push_back(program);
  argStrings.insert(argStrings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings = environment;
  std::vector<char*> envp;
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // With the peer's ends closed here, reading reaches end of file once the
  // peer is gone (or never started) rather than blocking for ever.
  close(in[0]);
  close(out[1]);
  toPeer_ = in[1];
  fromPeer_ = out[0];
}

PeerProcess::~PeerProcess() {
  finish();
  if (fromPeer_ >= 0) close(fromPeer_);
}

std::string PeerProcess::line() {
  if (fromPeer_ < 0) return "";
  // A byte at a time, so nothing after the newline is taken from the pipe
  // and the next call starts where the peer's next line does.
  Deadline deadline = deadlineFromNow();
  std::string text;
  char c;
  for (;;) {
    ssize_t n = readBefore(fromPeer_, &c, 1, deadline);
    if (n == 1 && c == '\n') return text;
    if (n == 1) {
      text += c;
      continue;
    }
    if (n < 0 && errno == ETIMEDOUT) {
      return "(no line from " + program_ + " within " + std::to_string(kPeerPatience.count()) +
             " s; it had written \"" + text + "\")";
    }
    return text;
  }
}

void PeerProcess::send(const std::string& text) {
  if (toPeer_ < 0) return;
  std::string lineText = text + "\n";
  // A peer that has ended closes its end; the failed write (EPIPE, with the
  // signal that would end this process ignored) shows as a missing answer
  // at the next line().
  signal(SIGPIPE, SIG_IGN);
  ssize_t ignored = write(toPeer_, lineText.data(), lineText.size());
  (void)ignored;
}

int PeerProcess::finish() {
  if (toPeer_ >= 0) close(toPeer_);
  toPeer_ = -1;
  int status = -1;
  if (pid_ > 0 && !waitBefore(pid_, &status, deadlineFromNow())) {
    ADD_FAILURE() << program_ << " did not end within " << kPeerPatience.count()
                  << " s of its input closing, so it was killed";
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    status = -1;
  }
  pid_ = -1;
  return status;
}

void PeerProcess::kill9() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
}
