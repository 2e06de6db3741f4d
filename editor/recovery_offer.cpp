// Offering back what editors that ended without saving kept aside.
//
// Only the user's own records are read, each checked whole before anything
// is believed: a record that is damaged, cut short, of another user, or
// that names another user's file is never offered, and is told with one
// line on standard error. A record whose process still runs belongs to an
// editor at work and is passed over without a word.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "editor/editor_state.h"
#include "editor/recovery.h"
#include "editor/recovery_folder.h"

namespace {

// A record is a few hundred bytes; anything much larger is not one.
constexpr off_t kMaxRecord = 16 * 1024;

struct FoundCopy {
  std::string recordName;
  RecoveryRecord record;
};

std::string readRecord(int folder, const char* name, std::string* text) {
  const UniqueFd fd(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat info {};
  if (!fd || ::fstat(fd.get(), &info) != 0) return std::strerror(errno);
  if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
    return "not a private file of the user's";
  if (info.st_size > kMaxRecord) return "too large for a record";
  text->resize(static_cast<std::size_t>(info.st_size));
  if (::read(fd.get(), text->data(), text->size()) != static_cast<ssize_t>(text->size())) return "cannot be read";
  return "";
}

// Why the copy a record names cannot be offered; "" when it can.
std::string checkRecord(int folder, const std::string& name, const RecoveryRecord& record) {
  if (record.uid != ::geteuid()) return "kept by another user";
  const std::string prefix = recoveryPrefix(record.pid, record.started);
  if (name != prefix + "record" || record.copy.compare(0, prefix.size(), prefix) != 0)
    return "its names do not match its process";
  struct stat info {};
  if (::fstatat(folder, record.copy.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return "its copy is missing";
  if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) return "its copy is not a file of the user's";
  if (static_cast<std::uint64_t>(info.st_size) != record.bytes) return "its copy is cut short or damaged";
  // Loading the copy would lead to saving over its document; a document of
  // someone else's was never this user's to edit.
  if (!record.document.empty() && ::lstat(record.document.c_str(), &info) == 0 && info.st_uid != ::geteuid())
    return "it names another user's file";
  return "";
}

std::vector<FoundCopy> findCopies(int folder, const std::string& folderPath) {
  std::vector<FoundCopy> found;
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
  if (entries == nullptr) {
    if (listing >= 0) ::close(listing);
    return found;
  }
  constexpr std::string_view kEnd = "-record";
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view name = entry->d_name;
    if (name.substr(0, 9) != "praxolin-" || name.size() < kEnd.size() || name.substr(name.size() - kEnd.size()) != kEnd)
      continue;
    FoundCopy copy{std::string(name), {}};
    std::string text;
    std::string why = readRecord(folder, entry->d_name, &text);
    if (why.empty()) why = parseRecoveryRecord(text, &copy.record);
    // An editor still at work keeps its own copy.
    if (why.empty() && copy.record.started != 0 && processStart(copy.record.pid) == copy.record.started) continue;
    if (why.empty()) why = checkRecord(folder, copy.recordName, copy.record);
    if (!why.empty()) {
      std::fprintf(stderr, "praxolin: ignoring the recovery record %s/%s: %s\n", folderPath.c_str(), entry->d_name,
                   why.c_str());
      continue;
    }
    found.push_back(std::move(copy));
  }
  ::closedir(entries);
  std::sort(found.begin(), found.end(),
            [](const FoundCopy& a, const FoundCopy& b) { return a.record.time > b.record.time; });
  return found;
}

std::string question(const RecoveryRecord& record) {
  char time[64] = "an unknown time";
  struct tm local {};
  if (localtime_r(&record.time, &local)) std::strftime(time, sizeof time, "%Y-%m-%d %H:%M:%S", &local);
  return "Recover unsaved changes to " + (record.document.empty() ? std::string("Untitled") : record.document) +
         " from " + time +
         "?\n\nYes loads them as unsaved changes, No deletes them, Cancel keeps them for later.";
}

// Loads the copy as unsaved changes to its document; false when another
// editor took it first or it cannot be read.
bool recover(int folder, const std::string& folderPath, const FoundCopy& copy, EditorState* state) {
  const std::string path = folderPath + "/" + copy.record.copy;
  ObjectFileReader file;
  WireObject header;
  clearObject(&header);
  if (openObjectFile(path.c_str(), &file, &header) != OBJ_OK) {
    std::fprintf(stderr, "praxolin: cannot read the recovery copy %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  // Removing the record is the claim: of two editors that answered Yes at
  // once, one removes it and the other finds it gone. The open copy reads
  // on after its name is removed.
  if (::unlinkat(folder, copy.recordName.c_str(), 0) != 0) return false;
  removeRecoveryFiles(folder, copy.recordName, recoveryPrefix(copy.record.pid, copy.record.started));
  newObject(state);
  startReadingObject(&file, header);
  setFileName(state, copy.record.document.c_str());
  fillLineList(state);
  keepListedObject(state);
  // No count of steps matches the file any more: the object differs from
  // it until it is saved.
  state->history.savedAt = -1;
  updateTitle(state);
  invalidatePreview(state);
  return true;
}

}  // namespace

void offerRecovery(HWND dialog, EditorState* state, bool anyDocument) {
  // Looking must not make the folder: without one there is nothing to offer.
  struct stat info {};
  if (::lstat(recoveryFolder().c_str(), &info) != 0) return;
  std::string folderPath, why;
  const UniqueFd folder = openRecoveryFolder(&folderPath, &why);
  if (!folder) return;
  removeLeftovers(folder.get());
  const std::string document = documentPath(state->fileName);
  for (const FoundCopy& copy : findCopies(folder.get(), folderPath)) {
    if (!anyDocument && (document.empty() || copy.record.document != document)) continue;
    const ULONG answer = WinMessageBox(HWND_DESKTOP, dialog, question(copy.record).c_str(), "Quolvane Object Editor", 0,
                                       MB_YESNOCANCEL | MB_QUERY);
    if (answer == MBID_YES) {
      if (recover(folder.get(), folderPath, copy, state)) return;
    } else if (answer == MBID_NO) {
      removeRecoveryFiles(folder.get(), copy.recordName, recoveryPrefix(copy.record.pid, copy.record.started));
    }
  }
}
