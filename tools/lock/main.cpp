// praxolin-lock: locks the X display until the desktop lockup password is
// given (see screen_lock.h for what it holds and channel.h for how the
// program that started it talks with it).
//
//   praxolin-lock                 lock at once (bind this to a key)
//   praxolin-lock --channel FD    started by the desktop layer, which holds
//                                 the other end of the stream socket FD
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/lock/screen_lock.h"

namespace {

// A file descriptor given in decimal, above the standard three.
int channelArgument(const char* text) {
  char* end = nullptr;
  long fd = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || fd <= STDERR_FILENO || fd > 65535) return -1;
  return static_cast<int>(fd);
}

}  // namespace

int main(int argc, char** argv) {
  int channel = -1;
  if (argc == 3 && std::strcmp(argv[1], "--channel") == 0) channel = channelArgument(argv[2]);
  if (argc == 2 || argc > 3 || (argc == 3 && channel < 0)) {
    std::fprintf(stderr, "usage: %s\n(locks the display until the desktop lockup password is typed)\n", argv[0]);
    return kExitUsage;
  }
  // The lock ends only by its password or its own death: not with the
  // terminal or the session of whatever started it, and not when the
  // starter goes away while an answer is on its way to it.
  setsid();
  for (int ignored : {SIGHUP, SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE}) signal(ignored, SIG_IGN);
  // Other processes of the user may not read its memory (what is being
  // typed) through ptrace or a core file.
  prctl(PR_SET_DUMPABLE, 0);
  if (sodium_init() < 0) {
    reportFailure(channel, "the hashing library cannot start");
    return kExitNoPassword;
  }
  LockupHash hash{};
  std::string why;
  if (!loadLockupHash(&hash, &why)) {
    reportFailure(channel, why.c_str());
    return kExitNoPassword;
  }
  return holdLock(hash, channel);
}
