// Some tests need a second process of their own: a peer that loads the
// library or sets a hook the way another program would, so that what crosses
// process boundaries (shared memory, the hook registry, a process that ends or
// is killed) is exercised for real. The peer talks over two pipes: it writes
// lines such as "ready" to its standard output, and it holds on until its
// standard input reaches end of file, so the test decides when it goes and
// whether it goes normally or is killed.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// The environment of this process as "NAME=value" strings, read at the call,
// so variables set just before starting a peer reach it.
std::vector<std::string> currentEnvironment();

// The same with LD_LIBRARY_PATH replaced by `libraryPath`, where a peer is to
// find its hook module.
std::vector<std::string> environmentWithLibraryPath(const std::string& libraryPath);

// A running peer with pipes to its standard input and output.
class PeerProcess {
 public:
  // Starts `program` with `arguments` (not counting the program itself) and
  // `environment`. If the peer cannot be started, line() returns an empty
  // string and finish() returns -1, so the test's first check on what the
  // peer says fails instead of hanging.
  PeerProcess(const std::string& program, const std::vector<std::string>& arguments,
              const std::vector<std::string>& environment = currentEnvironment());
  ~PeerProcess();
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  // One line of the peer's output without its newline; empty at the end of
  // the output. A peer that says nothing for kPeerPatience gives a text that
  // names it and what it had written, which no expected line equals.
  std::string line();
  // Writes `text` and a newline to the peer's standard input.
  void send(const std::string& text);
  // Lets the peer go on to its end and waits for it. Returns its wait status,
  // or -1 if it was not running (never started, already finished or killed).
  // A peer that does not end within kPeerPatience is killed and the running
  // test fails.
  int finish();
  // Ends the peer without giving it a chance to clean up, and reaps it.
  void kill9();
  // The peer's process id, or -1 once it has been waited for.
  pid_t pid() const { return pid_; }

 private:
  std::string program_;
  pid_t pid_ = -1;
  int toPeer_ = -1;
  int fromPeer_ = -1;
};
