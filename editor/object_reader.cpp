// The edited object is read on a thread of its own, the object reader, while
// the main thread lists the lines already read: with a large file, reading
// and listing then take hardly longer than the slower of the two. The
// reader appends each line to the object and to its display copy, and once
// the file has ended it works out the bounds and scales the object to the
// pane; the main thread formats each line's text from the display copy,
// which holds the file's coordinates until the first paint.
//
// The reader also frees the lines of the objects the editor drops (New,
// Open, the end of the program), beside the main thread's own work. Lines
// come from per-thread pools, and a line freed here waits for the next
// object read here, so memory that held one object holds the next.
//
// Sharing: the count of lines read, the end of the read and the jobs are
// kept under the mutex. Lines up to that count are complete, links
// included, when the main thread sees it; the main thread reads the display
// lines and the model lines' links, the reader writes only lines after them
// and, at the end, the model lines' coordinates.
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "editor/editids.h"
#include "editor/editor_state.h"
#include "model/object_file.h"
#include "model/view_transform.h"

namespace {

// Lines the main thread puts into the list with one message.
constexpr std::size_t kListBatch = 256;

// The texts of those lines and the links for their items.
struct ListBatch {
  char texts[kListBatch][kWidestLineText + 1];
  const char* items[kListBatch];
  ListItemLink* links[kListBatch];
};
ListBatch batch;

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
  const ObjectFileStatus status = opened ? OBJ_OK : openObjectFile(fileName.c_str(), &file, &model);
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
    lock.unlock();
    reader.changed.notify_all();
  }
  finishObjectRead(&model, true, true);
  std::memcpy(display->bounds, model.bounds, sizeof display->bounds);

  // The texts come from the display copy; the model is scaled once the main
  // thread has told the pane's size.
  lock.lock();
  reader.changed.wait(lock, [] { return reader.paneKnown || reader.quit; });
  const bool scale = reader.scale && !reader.quit;
  const RECTL pane = reader.pane;
  lock.unlock();
  if (scale) scaleToPane(&model, &pane);
  lock.lock();
  reader.model = model;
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
  reader.paneKnown = false;
  reader.finished = false;
  if (!reader.thread.joinable()) reader.thread = std::thread(readerThread);
  reader.changed.notify_all();
}

// Waits for the read to end and frees what it made that nobody took.
void dropRead(std::unique_lock<std::mutex>& lock) {
  if (!reader.reading) return;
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
  reader.scale = WinQueryWindowRect(state->previewWindow, &reader.pane) != FALSE;
  reader.paneKnown = true;
  reader.changed.notify_all();

  // The list box is looked up once: a large object means one insert and one
  // handle per line.
  const HWND list = WinWindowFromID(state->dialogWindow, IDC_LINELIST);
  WireLine* display = nullptr;
  WireLine* model = nullptr;
  std::size_t listed = 0;
  for (;;) {
    reader.changed.wait(lock, [&] { return reader.linesRead > listed || reader.finished; });
    const std::size_t read = reader.linesRead;
    if (read == listed) break;
    WireLine* const displayHead = reader.display->head;
    WireLine* const modelHead = reader.model.head;
    lock.unlock();
    while (listed < read) {
      const std::size_t count = std::min(read - listed, kListBatch);
      for (std::size_t i = 0; i < count; ++i) {
        display = display ? display->next : displayHead;
        model = model ? model->next : modelHead;
        formatLineText(&display->line, batch.texts[i]);
        batch.items[i] = batch.texts[i];
        batch.links[i] = newRecord<ListItemLink>(display, model);
      }
      LBOXINFO info{static_cast<LONG>(listed), static_cast<ULONG>(count), 0, 0};
      WinSendMsg(list, LM_INSERTMULTITEMS, MPFROMP(&info), MPFROMP(batch.items));
      for (std::size_t i = 0; i < count; ++i)
        WinSendMsg(list, LM_SETITEMHANDLE, MPFROMLONG(static_cast<LONG>(listed + i)), MPFROMP(batch.links[i]));
      listed += count;
    }
    lock.lock();
  }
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
