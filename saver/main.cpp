// praxolin-saver: the wireframe screen saver. Shows the objects named on the
// command line, or those of a folder, turning and moving: in the window a
// screen-saver host names (--window-id, $XSCREENSAVER_WINDOW), on the root
// window, in a window of its own, or over the whole screen until a key or
// the pointer moves; --frames draws frames offscreen and writes the last as
// PNG, for tests and thumbnails. GNU conventions: --help and --version without a
// display, a misused command line is status 2, no object at all status 1.
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "saver/flight.h"
#include "saver/image_frames.h"
#include "saver/lock_screen.h"
#include "saver/object_files.h"
#include "saver/x_window.h"

namespace {

constexpr const char* kProgram = "praxolin-saver";

constexpr const char* kUsage =
    "Usage: praxolin-saver [OPTION]... [FILE.lnz]...\n"
    "Show wireframe objects turning and moving over the screen.\n"
    "\n"
    "Without FILEs, shows every *.lnz of --folder, by default of\n"
    "$XDG_DATA_HOME/praxolin/objects when that has any, else the installed\n"
    "examples. Each object's settings give its copies, size, speeds and colour.\n"
    "\n"
    "      --folder DIR     show the *.lnz files of DIR\n"
    "      --window-id ID   draw in the X window ID (decimal or 0x hex), as\n"
    "                       $XSCREENSAVER_WINDOW names it for a screen saver\n"
    "      --root, -root    draw on the root window, or in $XSCREENSAVER_WINDOW\n"
    "                       when a screen-saver host sets it\n"
    "      --window         draw in a window of its own (the default when\n"
    "                       $XSCREENSAVER_WINDOW is not set)\n"
    "      --fullscreen     cover the screen; a key, a button or moving the\n"
    "                       pointer ends it\n"
    "      --lock           lock the desktop and draw on its lock screen until\n"
    "                       it is unlocked (needs a lockup password, set with\n"
    "                       praxolin-desktop-password)\n"
    "      --fps N          frames per second (1-120, default 30)\n"
    "      --delay US       microseconds between frames (instead of --fps)\n"
    "      --seed N         start the random choices from N, for a repeatable run\n"
    "      --frames N       draw N frames offscreen, write the last with --frame-out\n"
    "      --frame-out FILE the PNG file that --frames writes\n"
    "      --size WxH       the size of the offscreen frames (default 640x480)\n"
    "      --help           display this help and exit\n"
    "      --version        output version information and exit\n";

constexpr const char* kVersion =
    "praxolin-saver (PRAXOLIN) " PRAXOLIN_VERSION "\n"
    "Copyright (C) 2026 The PRAXOLIN authors.\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

struct Options {
  std::vector<std::string> files;
  std::string folder;
  long delayMicroseconds = 1000000 / 30;
  unsigned seed = 0;
  bool seeded = false;
  // Where to draw: the window a host named (0 with `root`: the root
  // window), or a window of its own.
  enum class Target { Unset, HostWindow, Root, OwnWindow, FullScreen, LockScreen } target = Target::Unset;
  unsigned long window = 0;
  long frames = 0;  // 0: draw on the screen
  std::string frameOut;
  int width = 640;
  int height = 480;
};

enum class Request { Run, Help, Version, Misuse };

Request misuse(const std::string& problem) {
  std::fprintf(stderr, "%s: %s. Try '%s --help' for more information.\n", kProgram, problem.c_str(), kProgram);
  return Request::Misuse;
}

// A whole decimal number within min..max.
bool readNumber(const char* text, long min, long max, long* value) {
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || number < min || number > max) return false;
  *value = number;
  return true;
}

Request readCommandLine(int argc, char** argv, Options* options) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (optionsEnded || argument.empty() || argument[0] != '-') {
      options->files.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument == "--help") return Request::Help;
    if (argument == "--version") return Request::Version;
    // "-root" as well: screen-saver hosts start their hacks so.
    if (argument == "--window" || argument == "--root" || argument == "-root" || argument == "--fullscreen" ||
        argument == "--lock") {
      options->target = argument == "--root" || argument == "-root" ? Options::Target::Root
                        : argument == "--window"     ? Options::Target::OwnWindow
                        : argument == "--fullscreen" ? Options::Target::FullScreen
                                                     : Options::Target::LockScreen;
      continue;
    }
    // The rest take a value, as "--name value" or "--name=value".
    std::string name = argument, value;
    const std::size_t equals = argument.find('=');
    if (equals != std::string::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    }
    const bool known = name == "--folder" || name == "--fps" || name == "--delay" || name == "--seed" ||
                       name == "--frames" || name == "--frame-out" || name == "--size" || name == "--window-id";
    if (!known) return misuse("unrecognized option '" + argument + "'");
    if (equals == std::string::npos) {
      if (i + 1 >= argc) return misuse("option '" + name + "' requires an argument");
      value = argv[++i];
    }
    long number = 0;
    if (name == "--window-id") {
      if (!readWindowId(value, &options->window)) return misuse("invalid window ID '" + value + "'");
      options->target = Options::Target::HostWindow;
    } else if (name == "--folder") {
      options->folder = value;
    } else if (name == "--frame-out") {
      options->frameOut = value;
    } else if (name == "--size") {
      long width = 0, height = 0;
      const std::size_t x = value.find('x');
      if (x == std::string::npos || !readNumber(value.substr(0, x).c_str(), 1, 16384, &width) ||
          !readNumber(value.substr(x + 1).c_str(), 1, 16384, &height))
        return misuse("invalid size '" + value + "'");
      options->width = static_cast<int>(width);
      options->height = static_cast<int>(height);
    } else if (name == "--fps") {
      if (!readNumber(value.c_str(), 1, 120, &number)) return misuse("invalid frame rate '" + value + "'");
      options->delayMicroseconds = 1000000 / number;
    } else if (name == "--delay") {
      if (!readNumber(value.c_str(), 1000, 10000000, &number)) return misuse("invalid delay '" + value + "'");
      options->delayMicroseconds = number;
    } else if (name == "--seed") {
      if (!readNumber(value.c_str(), 0, 4294967295L, &number)) return misuse("invalid seed '" + value + "'");
      options->seed = static_cast<unsigned>(number);
      options->seeded = true;
    } else if (name == "--frames") {
      if (!readNumber(value.c_str(), 1, 1000000, &number)) return misuse("invalid frame count '" + value + "'");
      options->frames = number;
    }
  }
  if (options->frames > 0 && options->frameOut.empty()) return misuse("--frames needs --frame-out FILE");
  if (options->frames == 0 && !options->frameOut.empty()) return misuse("--frame-out needs --frames N");
  if (!options->folder.empty() && !options->files.empty()) return misuse("name files or a --folder, not both");
  // A screen-saver host names its window in the environment; under a host
  // that window is the root that its hacks are told to draw on.
  const char* hostWindow = std::getenv("XSCREENSAVER_WINDOW");
  if ((options->target == Options::Target::Unset || options->target == Options::Target::Root) && hostWindow &&
      hostWindow[0]) {
    if (!readWindowId(hostWindow, &options->window))
      return misuse(std::string("invalid window ID '") + hostWindow + "' in XSCREENSAVER_WINDOW");
    options->target = Options::Target::HostWindow;
  }
  return Request::Run;
}

// The objects to show; a file that is no object is skipped with one line.
std::vector<WireObject*> readObjects(const Options& options) {
  std::vector<std::string> files = options.files;
  if (files.empty()) files = objectFilesIn(options.folder.empty() ? defaultObjectFolder() : options.folder);
  std::vector<WireObject*> objects;
  for (const std::string& file : files) {
    auto* object = new WireObject{};
    std::string reason;
    if (readSaverObject(file, object, &reason)) {
      objects.push_back(object);
    } else {
      std::fprintf(stderr, "%s: skipping %s: %s\n", kProgram, file.c_str(), reason.c_str());
      freeObject(&object);
    }
  }
  return objects;
}

// The first frame is the start; each further frame is one step later.
int writeFrames(const std::vector<const WireObject*>& objects, const Options& options) {
  Flight flight = startFlight(objects, options.width, options.height);
  const float step = static_cast<float>(options.delayMicroseconds) / 1e6f;
  for (long frame = 1; frame < options.frames; ++frame) advanceFlight(&flight, step);
  const QImage image = frameOf(&flight);
  endFlight(&flight);
  if (!image.save(QString::fromStdString(options.frameOut), "PNG")) {
    std::fprintf(stderr, "%s: cannot write %s\n", kProgram, options.frameOut.c_str());
    return 1;
  }
  return 0;
}

// A window of its own, resizable, or covering the screen until the person
// comes back: a key, a button or the pointer moving ends it.
class SaverWindow final : public QWidget {
 public:
  SaverWindow(const std::vector<const WireObject*>& objects, long delayMicroseconds, bool fullScreen)
      : objects_(objects), step_(static_cast<float>(delayMicroseconds) / 1e6f), fullScreen_(fullScreen) {
    setWindowTitle("Wireframe objects");
    setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel comes from the frame
    if (fullScreen_) {
      setCursor(Qt::BlankCursor);
      setMouseTracking(true);
    } else {
      resize(800, 600);
    }
    timer_.setTimerType(Qt::PreciseTimer);  // evenly paced frames
    connect(&timer_, &QTimer::timeout, this, [this] {
      if (frames_.image.size() == size()) update(advanceImageFrames(&frames_, step_));
    });
    timer_.start(static_cast<int>(delayMicroseconds / 1000));
  }
  ~SaverWindow() override { endImageFrames(&frames_); }

 protected:
  void paintEvent(QPaintEvent* event) override {
    // A new size starts the flight again on it.
    if (frames_.image.size() != size()) startImageFrames(&frames_, objects_, width(), height());
    QPainter painter(this);
    for (const QRect& rect : event->region()) painter.drawImage(rect, frames_.image, rect);
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (fullScreen_) {
      close();
    } else {
      QWidget::keyPressEvent(event);
    }
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (fullScreen_) {
      close();
    } else {
      QWidget::mousePressEvent(event);
    }
  }
  // The window appearing under a still pointer is no motion: only a
  // pointer that has left where it was at the start ends the saver.
  void mouseMoveEvent(QMouseEvent* event) override {
    if (fullScreen_ && event->globalPosition().toPoint() != pointerAt_) close();
    QWidget::mouseMoveEvent(event);
  }

 private:
  std::vector<const WireObject*> objects_;
  float step_;
  bool fullScreen_;
  QPoint pointerAt_ = QCursor::pos();
  ImageFrames frames_;
  QTimer timer_;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  switch (readCommandLine(argc, argv, &options)) {
    case Request::Help:
      std::fputs(kUsage, stdout);
      return 0;
    case Request::Version:
      std::fputs(kVersion, stdout);
      return 0;
    case Request::Misuse:
      return 2;
    case Request::Run:
      break;
  }
  std::vector<WireObject*> owned = readObjects(options);
  if (owned.empty()) {
    std::fprintf(stderr, "%s: no objects to show\n", kProgram);
    return 1;
  }
  std::srand(options.seeded ? options.seed : static_cast<unsigned>(std::time(nullptr)));
  const std::vector<const WireObject*> objects(owned.begin(), owned.end());
  int status = 0;
  if (options.frames > 0) {
    status = writeFrames(objects, options);
  } else if (options.target == Options::Target::LockScreen) {
    status = flyOnLockScreen(objects, options.delayMicroseconds);
  } else if (options.target == Options::Target::HostWindow || options.target == Options::Target::Root) {
    status = flyInXWindow(objects, options.target == Options::Target::Root ? 0 : options.window,
                          options.delayMicroseconds);
  } else {
    QApplication application(argc, argv);
    const bool fullScreen = options.target == Options::Target::FullScreen;
    SaverWindow window(objects, options.delayMicroseconds, fullScreen);
    if (fullScreen) {
      window.showFullScreen();
    } else {
      window.show();
    }
    status = application.exec();
  }
  for (WireObject*& object : owned) freeObject(&object);
  return status;
}
