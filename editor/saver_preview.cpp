// Preview in Saver (Window menu): the edited object as it stands, written to
// a private copy that praxolin-saver shows in a window of its own.
//
// The copy is a file only this user may read (0600), with a name no other
// process can have chosen, in $XDG_RUNTIME_DIR (a folder of the user's own
// that the system empties at logout) or else the temporary folder. A
// thread of its own waits for each saver to end and then removes its copy;
// the copies of savers still running when the editor ends go with the
// editor. The saver reads its files once, at its start.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "editor/editor_state.h"
#include "platform/dos.h"

namespace {

constexpr const char* kSaverProgram = "praxolin-saver";
constexpr const char* kTitle = "Quolvane Object Editor";

// The copies of the savers that run, by process.
struct PreviewCopies {
  std::mutex mutex;
  std::map<PID, std::string> byProcess;
};
PreviewCopies copies;

void removeCopy(const std::string& path) {
  if (unlink(path.c_str()) != 0 && errno != ENOENT)
    std::fprintf(stderr, "praxolin: cannot remove the preview copy %s: %s\n", path.c_str(), std::strerror(errno));
}

// The copy's folder: $XDG_RUNTIME_DIR when it names a folder by its full
// path, else the temporary folder ($TMPDIR or /tmp).
std::string copyFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code error;
  if (runtime && runtime[0] == '/' && std::filesystem::is_directory(runtime, error)) return runtime;
  const std::string temporary = std::filesystem::temp_directory_path(error).string();
  return error || temporary.empty() ? "/tmp" : temporary;
}

// Waits on its own thread for the saver to end, then removes its copy,
// unless the editor's end already did.
void watchSaver(std::uintptr_t process) {
  const auto pid = static_cast<PID>(process);
  RESULTCODES ended{};
  PID endedPid = 0;
  const APIRET waited = DosWaitChild(DCWA_PROCESS, DCWW_WAIT, &ended, &endedPid, pid);
  std::string path;
  {
    std::lock_guard<std::mutex> lock(copies.mutex);
    const auto copy = copies.byProcess.find(pid);
    if (copy == copies.byProcess.end()) return;
    // A saver whose end cannot be known may still read its copy, which
    // then stays until the editor ends.
    if (waited != NO_ERROR) {
      std::fprintf(stderr, "praxolin: cannot wait for %s (process %u); its copy stays until the editor ends\n",
                   kSaverProgram, static_cast<unsigned>(pid));
      return;
    }
    path = copy->second;
    copies.byProcess.erase(copy);
  }
  removeCopy(path);
}

// Why DosExecPgm failed, in words.
std::string startFailure(APIRET error, const char* failName) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return std::string(kSaverProgram) + " is neither beside the editor nor among the installed programs.";
    case ERROR_ACCESS_DENIED: return std::string(failName) + ": " + std::strerror(EACCES);
    case ERROR_BAD_FORMAT: return std::string(failName) + ": " + std::strerror(ENOEXEC);
    default: return std::string(failName) + ": " + std::strerror(ENOMEM);
  }
}

void showFailure(HWND dialog, const std::string& reason) {
  const std::string text = "The screen saver could not be started.\n" + reason;
  WinMessageBox(HWND_DESKTOP, dialog, text.c_str(), kTitle, 0, MB_OK | MB_ERROR);
}

}  // namespace

void previewInSaver(HWND dialog, EditorState* state) {
  const std::string folder = copyFolder();
  std::string path = folder + "/praxolin-preview-XXXXXX.lnz";
  // mkstemps makes the file with mode 0600; the save below replaces it and
  // keeps that mode.
  const int fd = mkstemps(path.data(), 4);
  if (fd < 0) {
    showFailure(dialog, "No copy of the object can be made in " + folder + ": " + std::strerror(errno));
    return;
  }
  close(fd);
  int error = 0;
  if (!writeList(dialog, path.c_str(), state, &error)) {
    const std::string reason = error ? std::strerror(error) : "a value does not fit its columns";
    removeCopy(path);
    showFailure(dialog, "The copy of the object could not be written: " + reason);
    return;
  }
  // The arguments, each ended by a zero character, and one more after the
  // last (the string's own).
  const std::string args = std::string("--window") + '\0' + path + '\0';
  RESULTCODES started{};
  char failName[512] = "";
  const APIRET result =
      DosExecPgm(failName, sizeof failName, EXEC_ASYNCRESULT, args.c_str(), nullptr, &started, kSaverProgram);
  if (result != NO_ERROR) {
    removeCopy(path);
    showFailure(dialog, startFailure(result, failName));
    return;
  }
  const PID pid = started.codeTerminate;
  {
    std::lock_guard<std::mutex> lock(copies.mutex);
    copies.byProcess[pid] = path;
  }
  TID watcher = 0;
  if (DosCreateThread(&watcher, watchSaver, pid, CREATE_READY, 0) != NO_ERROR)
    std::fprintf(stderr, "praxolin: cannot watch %s (process %u); its copy %s stays until the editor ends\n",
                 kSaverProgram, static_cast<unsigned>(pid), path.c_str());
}

void endSaverPreviews() {
  std::map<PID, std::string> left;
  {
    std::lock_guard<std::mutex> lock(copies.mutex);
    left.swap(copies.byProcess);
  }
  for (const auto& copy : left) removeCopy(copy.second);
}
