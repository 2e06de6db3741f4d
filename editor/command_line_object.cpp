// The object named on the command line is read, and its display copy made,
// on a thread of its own from program start, so that this work on a large
// file overlaps setting up the desktop and the window; the dialog takes both
// once the pane's size is known.
// The reader writes only its own object and status, and the main thread
// looks at them only after joining it.
#include <thread>

#include "editor/editor_state.h"
#include "model/object_file.h"

namespace {

struct CommandLineRead {
  std::thread reader;
  WireObject object{};
  WireObject* display = nullptr;  // made only when the read succeeded
  ObjectFileStatus status = OBJ_OPEN_FAILED;
};

CommandLineRead pending;

void finishReading() {
  if (pending.reader.joinable()) pending.reader.join();
}

}  // namespace

void startReadingCommandLineObject(const char* fileName) {
  dropCommandLineObject();
  pending.reader = std::thread([name = std::string(fileName)] {
    pending.status = readObjectFile(name.c_str(), &pending.object, true, true);
    if (pending.status == OBJ_OK) copyObject(&pending.object, &pending.display);
  });
}

ObjectFileStatus takeCommandLineObject(WireObject* object, WireObject** display) {
  finishReading();
  freeLines(object);
  *object = pending.object;
  clearObject(&pending.object);
  freeObject(display);
  *display = pending.display;
  pending.display = nullptr;
  const ObjectFileStatus status = pending.status;
  pending.status = OBJ_OPEN_FAILED;
  return status;
}

void dropCommandLineObject() {
  finishReading();
  freeLines(&pending.object);
  freeObject(&pending.display);
  pending.status = OBJ_OPEN_FAILED;
}
