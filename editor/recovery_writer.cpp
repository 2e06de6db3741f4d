// The recovery writer: a thread that keeps this editor's recovery copy, and
// the main thread's side of it, which only hands over what changed.
//
// The writer holds the list's lines in the user's coordinates, last item
// first (Add puts lines at the top, which is then the cheap end), two
// bytes a coordinate: the editor's texts hold at most four digits. The main
// thread hands over where the whole list can be found when an object is
// listed or saved, and otherwise the items that went in or out, in order;
// the writer applies them when it is about to write. A list that is a file
// just read or saved is handed over as the file's name and identity, which
// costs the main thread nothing and the program no memory until the first
// write; the writer reads the file then, and should it have changed in the
// meantime, asks the main thread for the list's texts instead. Sharing:
// everything in Writer above `lines` is kept under the mutex; `lines` and
// the generation belong to the writer thread.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "editor/editids.h"
#include "editor/editor_state.h"
#include "editor/recovery.h"
#include "editor/recovery_folder.h"
#include "model/safe_write.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWriterNiceness = 10;

struct KeptLine {
  std::int16_t v[6];
};
// The first coordinate of an item whose text is not one of the editor's
// lines; Save leaves such items out, and so does the copy.
constexpr std::int16_t kNotALine = INT16_MIN;

// Where the whole list is: in `lines`, or in the file `file` as it was
// when `identity` was taken.
struct Listed {
  std::vector<KeptLine> lines;
  std::string file;
  struct stat identity {};
};

struct Event {
  bool insert;  // else the item at `index` went out
  LONG index;
  KeptLine line;
};

struct Writer {
  std::mutex mutex;
  std::condition_variable changed;
  std::thread thread;
  bool quit = false;
  std::unique_ptr<Listed> listed;  // a whole list, replacing the writer's
  std::vector<Event> events;                      // what changed after it
  bool wanted = false;  // there are unsaved changes, so a copy should be kept
  bool stale = false;   // the copy (if any) misses something
  Clock::time_point staleSince;
  Clock::time_point lastWrite;
  bool copyKept = false;
  std::string document;
  ObjectHeader header{};
  HWND dialog = NULLHANDLE;
  std::string failure;  // why the last write failed

  std::vector<KeptLine> lines;
  std::uint64_t generation = 0;
};

Writer writer;
bool failing = false;  // the main thread's: a failure has been told

std::string ownPrefix() {
  static const std::string prefix = recoveryPrefix(::getpid(), processStart(::getpid()));
  return prefix;
}

std::string recordName() { return ownPrefix() + "record"; }

KeptLine keptLine(const std::string& text) {
  KeptLine kept{};
  if (text.size() != kLineTextLength) {
    kept.v[0] = kNotALine;
    return kept;
  }
  LONG values[6];
  parseLineText(text.c_str(), values);
  for (int i = 0; i < 6; ++i) kept.v[i] = static_cast<std::int16_t>(values[i]);
  return kept;
}

void markStale() {
  if (!writer.stale) writer.staleSince = Clock::now();
  writer.stale = true;
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Reads the listed file's lines into the writer's, as the object reader
// read them (coordinates limited to the editor's range); false when the
// file is no longer the one that was listed.
bool readListedFile(const Listed& listed) {
  ObjectFileReader file;
  WireObject object;
  clearObject(&object);
  struct stat info {};
  if (openObjectFile(listed.file.c_str(), &file, &object) != OBJ_OK || ::fstat(file.fd.get(), &info) != 0 ||
      !sameFile(info, listed.identity))
    return false;
  std::vector<KeptLine>& lines = writer.lines;
  lines.clear();
  while (readObjectLines(&file, &object, true) > 0) {
    for (const WireLine* line = object.head; line; line = line->next) {
      const LineRecord& r = line->line;
      lines.push_back({{static_cast<std::int16_t>(r.x1), static_cast<std::int16_t>(r.y1),
                        static_cast<std::int16_t>(r.z1), static_cast<std::int16_t>(r.x2),
                        static_cast<std::int16_t>(r.y2), static_cast<std::int16_t>(r.z2)}});
    }
    freeLines(&object);
  }
  std::reverse(lines.begin(), lines.end());
  return true;
}

enum class Applied { Done, ListWanted, OutOfStep };

// Brings the writer's lines up to date.
Applied applyEvents(std::unique_ptr<Listed> listed, const std::vector<Event>& events) {
  if (listed && listed->file.empty()) writer.lines = std::move(listed->lines);
  if (listed && !listed->file.empty() && !readListedFile(*listed)) {
    writer.lines.clear();
    return Applied::ListWanted;
  }
  std::vector<KeptLine>& lines = writer.lines;
  for (const Event& event : events) {
    const auto size = static_cast<LONG>(lines.size());
    if (event.index < 0 || event.index > size || (!event.insert && event.index == size)) return Applied::OutOfStep;
    if (event.insert)
      lines.insert(lines.end() - event.index, event.line);
    else
      lines.erase(lines.end() - event.index - 1);
  }
  return Applied::Done;
}

std::string describe(const std::string& what) { return what + ": " + std::strerror(errno); }

// A new file of the user's alone; one already there is left as it is.
bool createPrivate(int folder, const std::string& name, int extraFlags) {
  const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | extraFlags, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Writes the copy and then its record, so that a record always names a
// whole copy: the new copy goes beside the old, the record is replaced,
// and only then is the old copy removed. "" on success, else why not.
std::string writeCopy(const std::string& document, const ObjectHeader& header) {
  std::string folderPath, why;
  const UniqueFd folder = openRecoveryFolder(&folderPath, &why);
  if (!folder) return why;
  const std::string previous = ownPrefix() + std::to_string(writer.generation) + ".lnz";
  const std::string name = ownPrefix() + std::to_string(writer.generation + 1) + ".lnz";
  if (!createPrivate(folder.get(), name, O_EXCL)) return describe(folderPath + "/" + name);
  auto at = writer.lines.rbegin();
  const auto end = writer.lines.rend();
  const ObjectFileStatus status =
      writeObjectLines((folderPath + "/" + name).c_str(), header, [&](LineRecord* out, std::size_t room) {
        std::size_t count = 0;
        for (; count < room && at != end; ++at) {
          if (at->v[0] == kNotALine) continue;
          out[count++] = {at->v[0], at->v[1], at->v[2], at->v[3], at->v[4], at->v[5]};
        }
        return count;
      });
  struct stat info {};
  RecoveryRecord record;
  std::string text;
  if (status == OBJ_OK && ::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    record.copy = name;
    record.bytes = static_cast<std::uint64_t>(info.st_size);
    record.uid = ::geteuid();
    record.pid = ::getpid();
    record.started = processStart(record.pid);
    record.time = std::time(nullptr);
    record.document = document;
    text = formatRecoveryRecord(record);
  }
  std::string failure;
  if (status != OBJ_OK) {
    failure = describe(folderPath + "/" + name);
  } else if (text.empty()) {
    failure = "the document's name cannot be recorded";
  } else if (!createPrivate(folder.get(), recordName(), 0) ||
             replaceFileSafely((folderPath + "/" + recordName()).c_str(), [&](int fd) {
               return writeAll(fd, text.data(), text.size());
             }) != OBJ_OK) {
    failure = describe(folderPath + "/" + recordName());
  }
  if (!failure.empty()) {
    ::unlinkat(folder.get(), name.c_str(), 0);
    return failure;
  }
  ::unlinkat(folder.get(), previous.c_str(), 0);
  ++writer.generation;
  return "";
}

void removeCopy() {
  std::string folderPath, why;
  const UniqueFd folder = openRecoveryFolder(&folderPath, &why);
  if (folder) removeRecoveryFiles(folder.get(), recordName(), ownPrefix());
}

void writerThread() {
  // The copy is background work: on a busy machine the person's typing
  // comes first. Should the system refuse, the writer runs at the normal
  // priority, which costs only that.
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kWriterNiceness);
  std::unique_lock<std::mutex> lock(writer.mutex);
  for (;;) {
    writer.changed.wait(lock, [] {
      return writer.quit || (!writer.wanted && writer.copyKept) || (writer.wanted && writer.stale);
    });
    if (writer.quit) return;
    if (!writer.wanted) {
      writer.copyKept = false;
      lock.unlock();
      removeCopy();
      lock.lock();
      continue;
    }
    // At most one write every interval, the first an interval after the
    // change: a burst of changes makes one write.
    const Clock::time_point due = std::max(writer.staleSince, writer.lastWrite) + kRecoveryInterval;
    if (Clock::now() < due) {
      writer.changed.wait_until(lock, due, [] { return writer.quit || !writer.wanted; });
      continue;
    }
    std::unique_ptr<Listed> listed = std::move(writer.listed);
    std::vector<Event> events = std::move(writer.events);
    writer.events.clear();
    const std::string document = writer.document;
    const ObjectHeader header = writer.header;
    const HWND dialog = writer.dialog;
    writer.stale = false;
    writer.lastWrite = Clock::now();
    lock.unlock();
    const Applied applied = applyEvents(std::move(listed), events);
    if (applied == Applied::ListWanted) {
      // The main thread hands the list over again, and the write follows.
      lock.lock();
      WinPostMsg(dialog, WM_RECOVERYKEPT, MPFROMLONG(kListWanted), nullptr);
      continue;
    }
    std::string failure = applied == Applied::Done ? writeCopy(document, header)
                                                   : "the kept lines no longer follow the list";
    lock.lock();
    const bool kept = failure.empty();
    // Only the last copy written counts: a failed write leaves the one
    // before it, older but whole.
    if (kept) writer.copyKept = true;
    writer.failure = failure;
    WinPostMsg(dialog, WM_RECOVERYKEPT, MPFROMLONG(kept ? 1 : 0), nullptr);
  }
}

void handOver(std::unique_ptr<Listed> listed) {
  std::lock_guard<std::mutex> lock(writer.mutex);
  writer.listed = std::move(listed);
  writer.events.clear();
  markStale();
  writer.changed.notify_all();
}

}  // namespace

void keepListedFile(const EditorState* state) {
  auto listed = std::make_unique<Listed>();
  if (!state->fileName[0] || ::stat(state->fileName, &listed->identity) != 0) {
    keepListedObject(state);
    return;
  }
  listed->file = state->fileName;
  handOver(std::move(listed));
}

void keepListedTexts(const EditorState* state) {
  const HWND list = WinWindowFromID(state->dialogWindow, IDC_LINELIST);
  const LONG count = LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, nullptr, nullptr));
  auto listed = std::make_unique<Listed>();
  listed->lines.resize(static_cast<std::size_t>(count));
  for (LONG index = 0; index < count; ++index) {
    WinSendMsg(list, LM_QUERYITEMTEXT, MPFROMITEMANDSIZE(index, sizeof textBuffer), MPFROMP(textBuffer));
    listed->lines[static_cast<std::size_t>(count - 1 - index)] = keptLine(textBuffer);
  }
  handOver(std::move(listed));
}

void keepListedObject(const EditorState* state) {
  auto listed = std::make_unique<Listed>();
  if (state->objectDisplay) {
    std::size_t count = 0;
    for (const WireLine* line = state->objectDisplay->head; line; line = line->next) ++count;
    listed->lines.resize(count);
    auto at = listed->lines.rbegin();
    for (const WireLine* line = state->objectDisplay->head; line; line = line->next, ++at) {
      const LineRecord& r = line->line;
      *at = {{static_cast<std::int16_t>(r.x1), static_cast<std::int16_t>(r.y1), static_cast<std::int16_t>(r.z1),
              static_cast<std::int16_t>(r.x2), static_cast<std::int16_t>(r.y2), static_cast<std::int16_t>(r.z2)}};
    }
  }
  handOver(std::move(listed));
}

void keepChanges(const std::vector<LineChange>& changes, bool undone) {
  std::vector<Event> events;
  events.reserve(changes.size());
  auto add = [&](const LineChange& change, bool insert) {
    events.push_back({insert, change.index, insert ? keptLine(change.text) : KeptLine{}});
  };
  if (undone) {
    for (auto change = changes.rbegin(); change != changes.rend(); ++change) add(*change, !change->putIn);
  } else {
    for (const LineChange& change : changes) add(change, change.putIn);
  }
  std::lock_guard<std::mutex> lock(writer.mutex);
  writer.events.insert(writer.events.end(), events.begin(), events.end());
  markStale();
}

void keepRecoveryCurrent(const EditorState* state) {
  const bool wanted = hasUnsavedChanges(state);
  std::string document = documentPath(state->fileName);
  std::lock_guard<std::mutex> lock(writer.mutex);
  if (wanted && (!writer.wanted || document != writer.document ||
                 std::memcmp(&writer.header, &state->objectModel.header, sizeof writer.header) != 0))
    markStale();
  writer.wanted = wanted;
  writer.document = std::move(document);
  writer.header = state->objectModel.header;
  writer.dialog = state->dialogWindow;
  if (wanted && !writer.thread.joinable()) writer.thread = std::thread(writerThread);
  writer.changed.notify_all();
}

void noteRecoveryKept(EditorState* state, LONG report) {
  if (report == kListWanted) {
    keepListedTexts(state);
    return;
  }
  const bool kept = report != 0;
  if (kept == !failing) return;
  failing = !kept;
  if (failing) {
    std::string failure;
    {
      std::lock_guard<std::mutex> lock(writer.mutex);
      failure = writer.failure;
    }
    std::fprintf(stderr, "praxolin: unsaved work is not being kept aside: %s\n", failure.c_str());
  }
  updateTitle(state);
}

bool recoveryFailing() { return failing; }

void stopRecovery() {
  {
    std::lock_guard<std::mutex> lock(writer.mutex);
    writer.quit = true;
    writer.changed.notify_all();
  }
  if (writer.thread.joinable()) writer.thread.join();
  // A normal end: the work was saved or given up.
  if (writer.copyKept) removeCopy();
  // As at the start, for an editor started again in the same process.
  writer.thread = std::thread();
  writer.quit = false;
  writer.listed.reset();
  writer.events.clear();
  writer.wanted = writer.stale = writer.copyKept = false;
  writer.lastWrite = Clock::time_point();
  writer.lines.clear();
  failing = false;
}
