// The edited object is read on a thread of its own, the object reader, while
// the main thread lists the lines already read: with a large file, reading
// and listing then take hardly longer than the slower of the two. The
// reader appends each line to the object and to its display copy, and once
// the file has ended it works out the bounds and scales the object to the
// pane.
//
// The list is filled a chunk of lines at a time. A chunk's texts are
// formatted from the display copy, which holds the file's coordinates until
// the first paint, by whichever thread gets to it first: the main thread
// takes the next chunk it needs unless the reader, whenever it is not
// reading, has taken it already into one of a few slots ahead of the list.
// Chunks are taken in order, under the mutex; a slot holds chunk c only
// once chunk c - kSlots is listed, so no slot is written while it is read.
//
// The reader also frees the lines of the objects the editor drops (New,
// Open, the end of the program), beside the main thread's own work. Lines
// come from per-thread pools, and a line freed here waits for the next
// object read here, so memory that held one object holds the next.
//
// Sharing: the count of lines read, the chunks taken and listed, the end of
// the read and the jobs are kept under the mutex. Lines up to that count
// are complete, links included, when the main thread sees it; the main
// thread reads the display lines and the lines' links, the reader writes
// only lines after them and, at the end, the model lines' coordinates.
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "editor/editids.h"
#include "editor/editor_state.h"
#include "editor/object_recognition.h"
#include "model/object_file.h"
#include "model/view_transform.h"

namespace {

// Lines the list takes with one message; also the lines of a chunk.
constexpr std::size_t kChunk = 256;
// Chunks formatted ahead of the list at most.
constexpr std::size_t kSlots = 4;

// A chunk's texts, ready for LM_INSERTMULTITEMS, and its lines.
struct Slot {
  char texts[kChunk][kWidestLineText + 1];
  const char* items[kChunk];
  WireLine* display[kChunk];
  WireLine* model[kChunk];
  std::size_t count = 0;
  bool ready = false;  // formatted by the reader for the main thread
};

// Fills the slot with the `count` lines from `display` and `model` on.
void formatChunk(Slot& slot, WireLine* display, WireLine* model, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (i) {
      display = display->next;
      model = model->next;
    }
    formatLineText(&display->line, slot.texts[i]);
    slot.items[i] = slot.texts[i];
    slot.display[i] = display;
    slot.model[i] = model;
  }
  slot.count = count;
}

struct DroppedObject {
  WireObject model;
  WireObject* display;
};

struct ObjectReader {
  std::thread thread;
  std::mutex mutex;
  std::condition_variable changed;
  bool quit = false;

  // The job: the command line's file, to open here, or a file opened
  // already, and the objects to free before reading.
  bool hasJob = false;
  std::string fileName;
  ObjectFileReader file;
  bool opened = false;
  std::vector<DroppedObject> dropped;

  // The read.
  bool reading = false;  // from the job's start until the main thread takes the object
  bool statusKnown = false;
  ObjectFileStatus status = OBJ_OPEN_FAILED;
  WireObject model{};
  WireObject* display = nullptr;
  std::size_t linesRead = 0;
  bool readEnded = false;      // every line is read
  std::size_t nextChunk = 0;   // the first chunk no thread has taken
  std::size_t chunksListed = 0;
  Slot slots[kSlots];          // chunk c in slots[c % kSlots]
  bool abandoned = false;      // nobody will list the read
  bool paneKnown = false;
  bool scale = false;
  RECTL pane{};
  bool finished = false;
};

ObjectReader reader;

void freeDropped(std::vector<DroppedObject>& objects) {
  for (DroppedObject& object : objects) {
    freeLines(&object.model);
    freeObject(&object.display);
  }
  objects.clear();
}

// Reads the job's file on the reader thread.
void readJob(std::unique_lock<std::mutex>& lock) {
  const bool opened = reader.opened;
  const std::string fileName = reader.fileName;
  ObjectFileReader file = std::move(reader.file);
  std::vector<DroppedObject> dropped = std::move(reader.dropped);
  reader.dropped.clear();
  lock.unlock();

  freeDropped(dropped);
  WireObject model = reader.model;  // for an opened file, its header
  // The command line's file is taken only if it is an object; why not is
  // not shown: the editor then starts empty, as with a new file.
  std::string reason;
  const ObjectFileStatus status =
      opened || openEditableObject(fileName.c_str(), &file, &model, &reason) ? OBJ_OK : OBJ_OPEN_FAILED;
  WireObject* display = nullptr;
  if (status == OBJ_OK) {
    display = new WireObject;
    clearObject(display);
    display->header = model.header;
  }
  lock.lock();
  reader.model = model;
  reader.display = display;
  reader.status = status;
  reader.statusKnown = true;
  lock.unlock();
  reader.changed.notify_all();
  if (status != OBJ_OK) {
    lock.lock();
    reader.finished = true;
    reader.changed.notify_all();
    return;
  }

  // The reader's place in the display copy and the model, for the chunks
  // it formats.
  struct Place {
    std::size_t index = 0;
    WireLine* display = nullptr;
    WireLine* model = nullptr;
  } place;
  // Formats the chunks that are read and have a free slot, until none is
  // left; called with the lock held.
  auto formatAhead = [&] {
    for (;;) {
      const std::size_t chunk = reader.nextChunk;
      const std::size_t first = chunk * kChunk;
      const bool whole = first + kChunk <= reader.linesRead;
      const bool last = reader.readEnded && first < reader.linesRead;
      if (reader.abandoned || chunk >= reader.chunksListed + kSlots || !(whole || last)) return;
      reader.nextChunk = chunk + 1;
      const std::size_t count = std::min(kChunk, reader.linesRead - first);
      lock.unlock();
      if (!place.display) {
        place.display = display->head;
        place.model = model.head;
      }
      for (; place.index < first; ++place.index) {
        place.display = place.display->next;
        place.model = place.model->next;
      }
      Slot& slot = reader.slots[chunk % kSlots];
      formatChunk(slot, place.display, place.model, count);
      lock.lock();
      slot.ready = true;
      reader.changed.notify_all();
    }
  };

  WireLine* last = nullptr;
  std::size_t total = 0;
  while (const std::size_t lines = readObjectLines(&file, &model, true)) {
    for (std::size_t i = 0; i < lines; ++i) {
      last = last ? last->next : model.head;
      appendLine(display, &last->line);
    }
    total += lines;
    lock.lock();
    reader.model = model;
    reader.linesRead = total;
    reader.changed.notify_all();
    formatAhead();
    lock.unlock();
  }
  finishObjectRead(&model, true, true);
  std::memcpy(display->bounds, model.bounds, sizeof display->bounds);

  // The model is scaled once the main thread has told the pane's size;
  // then the reader helps with the texts until every chunk is taken.
  lock.lock();
  reader.model = model;
  reader.readEnded = true;
  reader.changed.notify_all();
  reader.changed.wait(lock, [] { return reader.paneKnown || reader.quit; });
  const bool scale = reader.scale && !reader.quit;
  const RECTL pane = reader.pane;
  lock.unlock();
  if (scale) scaleToPane(&model, &pane);
  lock.lock();
  reader.model = model;
  const std::size_t chunks = (total + kChunk - 1) / kChunk;
  for (;;) {
    formatAhead();
    if (reader.abandoned || reader.quit || reader.nextChunk >= chunks) break;
    reader.changed.wait(lock);
  }
  reader.finished = true;
  reader.changed.notify_all();
}

void readerThread() {
  std::unique_lock<std::mutex> lock(reader.mutex);
  for (;;) {
    reader.changed.wait(lock, [] { return reader.quit || reader.hasJob || !reader.dropped.empty(); });
    if (reader.hasJob) {
      reader.hasJob = false;
      readJob(lock);
      continue;
    }
    if (!reader.dropped.empty()) {
      std::vector<DroppedObject> dropped = std::move(reader.dropped);
      reader.dropped.clear();
      lock.unlock();
      freeDropped(dropped);
      lock.lock();
      continue;
    }
    if (reader.quit) return;
  }
}

// Queues a job; the reader is started with the first. The caller holds
// the lock.
void queueJob() {
  reader.hasJob = true;
  reader.reading = true;
  reader.statusKnown = false;
  reader.status = OBJ_OPEN_FAILED;
  reader.linesRead = 0;
  reader.readEnded = false;
  reader.nextChunk = 0;
  reader.chunksListed = 0;
  for (Slot& slot : reader.slots) slot.ready = false;
  reader.abandoned = false;
  reader.paneKnown = false;
  reader.finished = false;
  if (!reader.thread.joinable()) reader.thread = std::thread(readerThread);
  reader.changed.notify_all();
}

// Waits for the read to end and frees what it made that nobody took.
void dropRead(std::unique_lock<std::mutex>& lock) {
  if (!reader.reading) return;
  reader.abandoned = true;
  reader.paneKnown = true;
  reader.scale = false;
  reader.changed.notify_all();
  reader.changed.wait(lock, [] { return reader.finished; });
  freeLines(&reader.model);
  freeObject(&reader.display);
  reader.reading = false;
}

}  // namespace

void startReadingCommandLineObject(const char* fileName) {
  std::unique_lock<std::mutex> lock(reader.mutex);
  dropRead(lock);
  reader.fileName = fileName;
  reader.opened = false;
  clearObject(&reader.model);
  queueJob();
}

void startReadingObject(ObjectFileReader* file, const WireObject& header) {
  std::unique_lock<std::mutex> lock(reader.mutex);
  dropRead(lock);
  reader.file = std::move(*file);
  reader.opened = true;
  reader.model = header;
  queueJob();
}

void freeObjectAside(WireObject* model, WireObject** display) {
  {
    std::lock_guard<std::mutex> lock(reader.mutex);
    // Without a reader, every line was made on this thread: it frees them.
    if (reader.thread.joinable()) {
      reader.dropped.push_back({*model, *display});
      clearObject(model);
      *display = nullptr;
      reader.changed.notify_all();
      return;
    }
  }
  freeLines(model);
  freeObject(display);
}

int fillLineList(EditorState* state) {
  std::unique_lock<std::mutex> lock(reader.mutex);
  if (!reader.reading) return 0;
  reader.changed.wait(lock, [] { return reader.statusKnown; });
  if (reader.status != OBJ_OK) {
    reader.changed.wait(lock, [] { return reader.finished; });
    reader.reading = false;
    return 0;
  }
  reader.scale = queryModelPane(state, &reader.pane) != FALSE;
  reader.paneKnown = true;
  reader.changed.notify_all();

  // The list box is looked up once: a large object means one insert and one
  // handle per line.
  const HWND list = WinWindowFromID(state->dialogWindow, IDC_LINELIST);
  WireLine* display = nullptr;  // the last line listed
  WireLine* model = nullptr;
  for (std::size_t chunk = 0;; ++chunk) {
    Slot& slot = reader.slots[chunk % kSlots];
    const std::size_t first = chunk * kChunk;
    reader.changed.wait(lock, [&] {
      return slot.ready || reader.linesRead >= first + kChunk || reader.readEnded;
    });
    if (!slot.ready && reader.nextChunk > chunk) {
      // The reader is formatting it.
      reader.changed.wait(lock, [&] { return slot.ready; });
    }
    if (!slot.ready) {
      if (first >= reader.linesRead) break;  // the read has ended, every line is listed
      reader.nextChunk = chunk + 1;
      const std::size_t count = std::min(kChunk, reader.linesRead - first);
      WireLine* const displayStart = display ? display->next : reader.display->head;
      WireLine* const modelStart = model ? model->next : reader.model.head;
      lock.unlock();
      formatChunk(slot, displayStart, modelStart, count);
    } else {
      lock.unlock();
    }
    LBOXINFO info{static_cast<LONG>(first), static_cast<ULONG>(slot.count), 0, 0};
    WinSendMsg(list, LM_INSERTMULTITEMS, MPFROMP(&info), MPFROMP(slot.items));
    for (std::size_t i = 0; i < slot.count; ++i)
      WinSendMsg(list, LM_SETITEMHANDLE, MPFROMLONG(static_cast<LONG>(first + i)),
                 MPFROMP(slot.model[i]));
    display = slot.display[slot.count - 1];
    model = slot.model[slot.count - 1];
    lock.lock();
    slot.ready = false;
    reader.chunksListed = chunk + 1;
    reader.changed.notify_all();
  }
  reader.changed.wait(lock, [] { return reader.finished; });
  // The state's object was given away before the read began; whatever it
  // still holds is freed like any dropped object.
  WireObject previousModel = state->objectModel;
  WireObject* previousDisplay = state->objectDisplay;
  state->objectModel = reader.model;
  state->objectDisplay = reader.display;
  clearObject(&reader.model);
  reader.display = nullptr;
  reader.reading = false;
  lock.unlock();
  freeObjectAside(&previousModel, &previousDisplay);
  return 1;
}

void stopObjectReader() {
  std::unique_lock<std::mutex> lock(reader.mutex);
  dropRead(lock);
  reader.quit = true;
  reader.changed.notify_all();
  lock.unlock();
  if (reader.thread.joinable()) reader.thread.join();
  reader.quit = false;
  freeDropped(reader.dropped);
}
