// Saving the list: the main thread reads the item texts and turns them into
// lines, a batch at a time, while a thread of the save's own formats and
// writes the batches before it; with a large object the save then takes
// hardly longer than the slower of the two.
//
// Two batches take turns: the main thread fills one while the writer
// empties the other. Both are handed over under the mutex.
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "editor/editids.h"
#include "editor/editor_state.h"
#include "model/object_file.h"

namespace {

constexpr std::size_t kBatchLines = 4096;

struct LineBatches {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<LineRecord> lines[2];
  std::size_t taken[2] = {0, 0};  // lines of a full batch the writer has taken
  bool full[2] = {false, false};
  bool ended = false;        // the main thread has handed over every line
  bool writerDone = false;   // the write is over, whether or not it took every line
};

// The writer's side: hands the next full batch to the file's writer, in
// the order the batches were filled.
std::size_t takeBatch(LineBatches& batches, int& turn, LineRecord* out, std::size_t room) {
  std::unique_lock<std::mutex> lock(batches.mutex);
  batches.changed.wait(lock, [&] { return batches.full[turn] || batches.ended; });
  if (!batches.full[turn]) return 0;
  const std::vector<LineRecord>& batch = batches.lines[turn];
  std::size_t& taken = batches.taken[turn];
  const std::size_t count = std::min(room, batch.size() - taken);
  std::copy_n(batch.begin() + static_cast<std::ptrdiff_t>(taken), count, out);
  taken += count;
  if (taken == batch.size()) {
    taken = 0;
    batches.full[turn] = false;
    turn ^= 1;
    batches.changed.notify_all();
  }
  return count;
}

}  // namespace

bool writeList(HWND dialog, const char* fileName, const EditorState* state, int* error) {
  LineBatches batches;
  for (std::vector<LineRecord>& batch : batches.lines) batch.reserve(kBatchLines);
  ObjectFileStatus status = OBJ_WRITE_FAILED;
  int writeError = 0;
  std::thread writer([&] {
    int turn = 0;
    // errno is the writer's own: what failed is known only here. A header
    // that does not fit its columns fails without a call failing.
    errno = 0;
    status = writeObjectLines(fileName, state->objectModel.header, [&](LineRecord* out, std::size_t room) {
      return takeBatch(batches, turn, out, room);
    });
    writeError = status == OBJ_OK ? 0 : errno;
    std::lock_guard<std::mutex> lock(batches.mutex);
    batches.writerDone = true;
    batches.changed.notify_all();
  });

  // The list box is looked up once: a large object means one text per line.
  const HWND list = WinWindowFromID(dialog, IDC_LINELIST);
  const LONG count = LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, nullptr, nullptr));
  std::vector<LineRecord> filling;
  filling.reserve(kBatchLines);
  int turn = 0;
  // Hands the lines gathered over to the writer; false once the writer has
  // stopped taking them.
  auto handOver = [&] {
    std::unique_lock<std::mutex> lock(batches.mutex);
    batches.changed.wait(lock, [&] { return !batches.full[turn] || batches.writerDone; });
    if (batches.writerDone) return false;
    batches.lines[turn].swap(filling);
    batches.full[turn] = true;
    turn ^= 1;
    batches.changed.notify_all();
    filling.clear();
    return true;
  };
  bool writing = true;
  for (LONG index = 0; index < count && writing; ++index) {
    WinSendMsg(list, LM_QUERYITEMTEXT, MPFROMITEMANDSIZE(index, sizeof textBuffer), MPFROMP(textBuffer));
    // Only the editor's own texts are lines.
    if (std::strlen(textBuffer) != kLineTextLength) continue;
    LONG values[6];
    parseLineText(textBuffer, values);
    filling.push_back({values[0], values[1], values[2], values[3], values[4], values[5]});
    if (filling.size() == kBatchLines) writing = handOver();
  }
  if (writing && !filling.empty()) handOver();
  {
    std::lock_guard<std::mutex> lock(batches.mutex);
    batches.ended = true;
    batches.changed.notify_all();
  }
  writer.join();
  *error = writeError;
  return status == OBJ_OK;
}
