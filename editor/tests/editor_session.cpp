/*
 * Stages a complete editor run inside a test and gives the test hands and eyes in it. The
 * constructor points the process at a scratch folder, run() calls runEditor on the test's own
 * thread while a second thread plays the script, and the destructor puts the environment and
 * working folder back. The two threads meet in Driver::gui(), which hands work to the GUI thread
 * and blocks until it is done; most other Driver calls go through it or through window messages.
 * Three atomic flags tell each side when the other has finished, so neither waits on a thread that
 * has stopped serving it.
 */
#include "editor/tests/editor_session.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMetaObject>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "editor/editids.h"
#include "platform/image_ps.h"
#include "platform/testing/windows.h"

EditorSession::EditorSession() {
  char* cwd = getcwd(nullptr, 0);
  previousFolder_ = cwd;
  std::free(cwd);
  // Copied before any variable changes: if this throws, the destructor will not run, and there is
  // nothing to put back.
  std::filesystem::copy_file(std::string(SOURCE_DIR) + "/data/praxolin.dat", folder.file("praxolin.dat"));
  // Profiles the folder does not hold go to the user's configuration
  // folder: this session's own, never the real one.
  if (const char* config = getenv("XDG_CONFIG_HOME")) previousConfigHome_ = config;
  setenv("XDG_CONFIG_HOME", folder.file("config").c_str(), 1);
  // Recovery copies too: a session never meets the user's, nor another
  // session's.
  if (const char* state = getenv("XDG_STATE_HOME")) previousStateHome_ = state;
  setenv("XDG_STATE_HOME", folder.file("state").c_str(), 1);
}

std::string EditorSession::example(const std::string& name) {
  const std::string copy = folder.file(name);
  // copy_file throws when the target exists, so a session can fetch a given example only once.
  std::filesystem::copy_file(std::string(SOURCE_DIR) + "/examples/" + name, copy);
  return copy;
}

EditorSession::~EditorSession() {
  // The optional keeps "was not set" apart from "was set but empty"; the first must be unset
  // again.
  if (previousConfigHome_) {
    setenv("XDG_CONFIG_HOME", previousConfigHome_->c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
  if (previousStateHome_) {
    setenv("XDG_STATE_HOME", previousStateHome_->c_str(), 1);
  } else {
    unsetenv("XDG_STATE_HOME");
  }
  // Members are destroyed after this body, so the process has left the scratch folder before
  // `folder` goes.
  if (chdir(previousFolder_.c_str()) != 0) std::perror("chdir");
}

int EditorSession::run(const std::vector<std::string>& args, const std::function<void(Driver&)>& script) {
  if (chdir(folder.path().c_str()) != 0) throw std::runtime_error("cannot enter the scratch folder");
  DesktopServices* previous = setDesktopServices(&desktop);

  std::vector<std::string> storage{"praxolin"};
  storage.insert(storage.end(), args.begin(), args.end());
  // These pointers reach into the strings of `storage`, which must not grow from here on. One
  // argument gives an argc of 2 and three pointers, the last one null.
  std::vector<char*> argv;
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // The application object must exist, on this thread, before the driver
  // thread joins the desktop.
  WinInitialize(0);
  std::atomic<bool> scriptDone{false};
  std::atomic<bool> leftRunning{false};
  std::atomic<bool> editorEnded{false};
  const auto started = std::chrono::steady_clock::now();
  std::thread driverThread([&] {
    const HAB hab = WinInitialize(0);
    const HMQ queue = WinCreateMsgQueue(hab, 0);
    Driver driver(&editorEnded, started);
    script(driver);
    // A script that left the editor running (a Close that was refused, a
    // script cut short by a failed check) must not hang the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!editorEnded && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!editorEnded) {
      // Only noted here; the failure is reported on the test's thread after the join.
      leftRunning = true;
      driver.quit();
    }
    WinDestroyMsgQueue(queue);
    WinTerminate(hab);
    scriptDone = true;
  });
  const int code = runEditor(static_cast<int>(storage.size()), argv.data());
  // Releases the driver thread's wait above, and waitUntilShown() if the window never came.
  editorEnded = true;
  // The script may still be waiting on the GUI thread (an editor that ended
  // by itself); keep serving it until it is through.
  while (!scriptDone) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // Joining before scriptDone is set could deadlock: the script may be blocked in gui(), waiting
  // for this very thread.
  driverThread.join();
  setDesktopServices(previous);
  if (leftRunning) ADD_FAILURE() << "the editor was still running 5 seconds after the script ended";
  return code;
}

// Because the caller is blocked meanwhile, `work` may capture its locals by reference and they can
// be read afterwards without a lock. It must not be called from the GUI thread, nor from inside
// `work`: the blocking call would then wait for itself.
void Driver::gui(const std::function<void()>& work) {
  QMetaObject::invokeMethod(qApp, work, Qt::BlockingQueuedConnection);
}

bool Driver::waitUntilShown() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline && !*editorEnded_) {
    bool shown = false;
    gui([&] {
      // Tested from left to right, so the window is looked at only once the state and its handle
      // exist.
      shown = editorState && editorState->dialogWindow && !editorState->busy &&
              WinIsWindowVisible(editorState->dialogWindow);
    });
    if (shown) {
      settle();
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

void Driver::settle() {
  // Each round trip lets the loop take whatever was queued before it.
  for (int i = 0; i < 3; ++i) gui([] { QCoreApplication::processEvents(); });
}

HWND Driver::dialog() {
  HWND hwnd = NULLHANDLE;
  gui([&] { hwnd = editorState ? editorState->dialogWindow : NULLHANDLE; });
  return hwnd;
}

HWND Driver::control(USHORT id) { return WinWindowFromID(dialog(), id); }

void Driver::command(USHORT id) {
  // Button ids work as well: the tests send IDC_ADD this way to add without moving the focus, as
  // Alt+A does.
  WinPostMsg(dialog(), WM_COMMAND, MPFROMSHORT(static_cast<SHORT>(id)), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  settle();
}

void Driver::focus(USHORT id) {
  // Looked up outside gui(), since control() makes a blocking trip of its own through dialog().
  const HWND hwnd = control(id);
  gui([&] { WinSetFocus(HWND_DESKTOP, hwnd); });
  settle();
}

void Driver::typeInto(USHORT id, const std::string& text) {
  focus(id);
  const HWND hwnd = control(id);
  gui([&] {
    QWidget* target = QApplication::focusWidget();
    if (!target) target = pmtest::widgetOf(hwnd);
    // Selecting everything first makes the text replace the value: 7 typed over 100 gives 7, not
    // 1007.
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(target, QString::fromStdString(text));
  });
  settle();
}

void Driver::key(USHORT focusId, int qtKey, int modifiers) {
  focus(focusId);
  gui([&] {
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(qtKey),
                    static_cast<Qt::KeyboardModifiers>(modifiers));
  });
  settle();
}

void Driver::click(USHORT buttonId) {
  const HWND hwnd = control(buttonId);
  gui([&] { QTest::mouseClick(pmtest::widgetOf(hwnd), Qt::LeftButton); });
  settle();
}

void Driver::selectItem(LONG index) {
  // The index travels as a full LONG; in 16 bits, item 65537 would become item 1.
  WinSendDlgItemMsg(dialog(), IDC_LINELIST, LM_SELECTITEM, MPFROMLONG(index), MPFROMLONG(TRUE));
  settle();
}

std::string Driver::title() {
  std::string shown;
  gui([&] {
    QWidget* frame = pmtest::widgetOf(editorState->dialogWindow);
    // The native window holds the final title, whereas the widget's windowTitle() would return a
    // [*] placeholder unexpanded.
    if (frame && frame->windowHandle()) shown = frame->windowHandle()->title().toStdString();
  });
  return shown;
}

LONG Driver::spinValue(USHORT id) {
  LONG value = 0;
  // A buffer size of 0 asks for the number rather than its text, and SPBQ_DONOTUPDATE keeps the
  // query from changing what is typed.
  WinSendDlgItemMsg(dialog(), id, SPBM_QUERYVALUE, MPFROMP(&value), MPFROM2SHORT(0, SPBQ_DONOTUPDATE));
  return value;
}

LONG Driver::itemCount() {
  return LONGFROMMR(WinSendDlgItemMsg(dialog(), IDC_LINELIST, LM_QUERYITEMCOUNT, nullptr, nullptr));
}

std::string Driver::itemText(LONG index) {
  // Ample for a line text: 19 characters of punctuation and blanks plus six numbers of at most 11
  // make 85.
  char text[256] = {};
  WinSendDlgItemMsg(dialog(), IDC_LINELIST, LM_QUERYITEMTEXT, MPFROMITEMANDSIZE(index, sizeof text),
                    MPFROMP(text));
  return text;
}

LONG Driver::selection() {
  return LONGFROMMR(WinSendDlgItemMsg(dialog(), IDC_LINELIST, LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), nullptr));
}

QImage Driver::paintPreview() {
  QImage image;
  gui([&] {
    const HWND pane = editorState->previewWindow;
    WinSendMsg(pane, WM_PAINT, nullptr, nullptr);
    // A deep copy, so that a later paint cannot change a picture the test keeps for comparison.
    if (const QImage* backing = pmtest::backingImageOf(pane)) image = backing->copy();
  });
  return image;
}

void Driver::close() {
  // Posted without settling, so this returns before the editor has acted on it.
  WinPostMsg(dialog(), WM_CLOSE, nullptr, nullptr);
}

void Driver::quit() {
  WinPostMsg(dialog(), WM_QUIT, nullptr, nullptr);
}

int countPixels(const QImage& image, LONG colorIndex) {
  QRgb wanted;
  // An unknown index gives -1, which a test cannot mistake for a colour that is absent.
  if (!colorOfIndex(colorIndex, &wanted)) return -1;
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF)) ++count;
  return count;
}

void expectPlacedAt(const SWP& placed, const LONG (&rect)[4]) {
  // For {10, 20, 110, 80} the size must be exactly 100 by 60, while x may lie from 8 to 12 and y
  // from 18 to 22.
  constexpr LONG kFrameWidth = 2;
  EXPECT_EQ(placed.cx, rect[2] - rect[0]);
  EXPECT_EQ(placed.cy, rect[3] - rect[1]);
  EXPECT_NEAR(placed.x, rect[0], kFrameWidth);
  EXPECT_NEAR(placed.y, rect[1], kFrameWidth);
}

// Fontconfig keeps a cache that it never frees, which LeakSanitizer reports
// once Qt has loaded fonts. It is the system library's, not ours; the
// sanitizer reads this list when it is linked in and ignores it otherwise.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
