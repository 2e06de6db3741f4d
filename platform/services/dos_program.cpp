// Programs started beside the caller: posix_spawn of one of our own
// programs, found where the layer finds praxolin-lock, and waitpid.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "services/own_programs.h"

extern char** environ;

namespace {

// Cuts the text to leave room for the terminator: with failLen 4, "abcdef" arrives as "abc". A
// null buffer or a length of 0 or less is left untouched.
void copyFailName(char* failName, LONG failLen, const std::string& text) {
  if (!failName || failLen <= 0) return;
  const std::size_t room = static_cast<std::size_t>(failLen) - 1;
  const std::size_t length = text.size() < room ? text.size() : room;
  std::memcpy(failName, text.data(), length);
  failName[length] = '\0';
}

// Errors without a case of their own, EAGAIN among them, end up as ERROR_NOT_ENOUGH_MEMORY.
APIRET fromErrno(int error) {
  switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOEXEC:
    case ELIBBAD: return ERROR_BAD_FORMAT;
    default: return ERROR_NOT_ENOUGH_MEMORY;
  }
}

}  // namespace

APIRET DosExecPgm(char* failName, LONG failLen, ULONG flags, const char* args, const char* env, RESULTCODES* result,
                  const char* name) {
  if (flags != EXEC_ASYNCRESULT || env || !result || !name) return ERROR_INVALID_PARAMETER;
  if (!*name || std::strchr(name, '/')) {
    copyFailName(failName, failLen, name);
    return ERROR_INVALID_NAME;
  }
  const std::string path = ownProgramPath(name);
  if (path.empty()) {
    copyFailName(failName, failLen, name);
    return ERROR_FILE_NOT_FOUND;
  }
  std::vector<std::string> words{name};
  // args is a run of zero-terminated strings closed by an empty one: "-a\0b\0\0" adds "-a" and "b"
  // after name, which is always argv[0].
  for (const char* arg = args; arg && *arg; arg += std::strlen(arg) + 1) words.emplace_back(arg);
  std::vector<char*> argv;
  // Pointers are taken only once words is complete, because a growing vector moves its strings and
  // would leave earlier pointers dangling.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // Standard input, output and error are passed on; nothing else the
  // caller has open (its files, its sockets to the display) is.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = -1;
  // posix_spawn returns its error number rather than setting errno, so fromErrno gets this result.
  const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    copyFailName(failName, failLen, path);
    return fromErrno(spawned);
  }
  // Here codeTerminate carries the child's process id, the value to pass to DosWaitChild as pid.
  result->codeTerminate = static_cast<ULONG>(pid);
  result->codeResult = 0;
  return NO_ERROR;
}

APIRET DosWaitChild(ULONG action, ULONG option, RESULTCODES* result, PID* pidOut, PID pid) {
  // A pid of 0 is refused because waitpid would take it to mean any child in the caller's process
  // group.
  if (action != DCWA_PROCESS || option != DCWW_WAIT || !result || !pidOut || pid == 0) return ERROR_INVALID_PARAMETER;
  int status = 0;
  pid_t ended;
  do {
    // A signal handler can interrupt the wait, so EINTR starts it again.
    ended = waitpid(static_cast<pid_t>(pid), &status, 0);
  } while (ended < 0 && errno == EINTR);
  if (ended < 0) return ERROR_WAIT_NO_CHILDREN;
  *pidOut = static_cast<PID>(ended);
  // Without WUNTRACED or WCONTINUED, waitpid reports ended children, so one not killed by a signal
  // has exited and WEXITSTATUS is valid.
  if (WIFSIGNALED(status)) {
    result->codeTerminate = TC_KILLPROCESS;
    result->codeResult = static_cast<ULONG>(WTERMSIG(status));
  } else {
    result->codeTerminate = TC_EXIT;
    result->codeResult = static_cast<ULONG>(WEXITSTATUS(status));
  }
  return NO_ERROR;
}
