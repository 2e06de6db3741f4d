// The saver as screen-saver hosts run it: drawing in a window that another
// client owns (named by --window-id or $XSCREENSAVER_WINDOW) or on the root
// window, following that window's size, and ending at once on SIGTERM or
// quietly when the window goes away. On an Xvfb of the test's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "saver/tests/cube_object.h"
#include "tests/support/deadline.h"
#include "tests/support/named_rows.h"
#include "tests/support/run_as_nobody.h"
#include "tests/support/x_probe.h"
#include "tests/support/x_session.h"

// Xlib last: its macros (None, Status...) break GoogleTest's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using ::PrintTo;
using namespace std::chrono_literals;

constexpr unsigned long kRed = 0xFF0000;
constexpr unsigned long kWhite = 0xFFFFFF;

// A red cube, size 100, moving 400 pixels a second and bouncing.
const char* kCubeHeader = "01_0100_0400_0400_10_10_10_02_0_N_";

void writeCube(const std::string& path) { ::writeCube(path, kCubeHeader); }

// The saver, started with `args` and `environment` added to ours.
struct Saver {
  pid_t pid = -1;
  std::string errFile;

  Saver(const std::string& folder, std::vector<std::string> args, const std::vector<std::string>& environment = {}) {
    errFile = folder + "/saver.err";
    args.insert(args.begin(), SAVER_PROGRAM);
    std::vector<char*> argv;
    for (std::string& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = environment;
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("XSCREENSAVER_WINDOW=", 0) != 0) env.push_back(*e);
    std::vector<char*> envp;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    pid = fork();
    if (pid == 0) {
      const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err < 0 || dup2(err, 2) < 0) _exit(127);
      execve(SAVER_PROGRAM, argv.data(), envp.data());
      _exit(127);
    }
  }
  ~Saver() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  std::string err() const {
    std::ifstream in(errFile);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Waits for the end at most `patience`; the wait status, or -1.
  int waitFor(std::chrono::milliseconds patience) {
    int status = 0;
    if (!waitBefore(pid, &status, std::chrono::steady_clock::now() + patience)) return -1;
    pid = -1;
    return status;
  }
};

// What is drawn in a window: its lit pixels' colours and how far right and
// down they reach.
struct Seen {
  std::set<unsigned long> colors;
  int right = -1, bottom = -1;
  int lit = 0;  // pixels that are not black
};

Seen seenIn(Display* display, Window window) {
  Seen seen;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return seen;
  // What the screen shows of the window: a window may reach beyond the
  // screen, where it has no pixels to give.
  int left = 0, top = 0;
  Window child = 0;
  const Window root = DefaultRootWindow(display);
  XTranslateCoordinates(display, window, root, 0, 0, &left, &top, &child);
  const int screenWidth = DisplayWidth(display, DefaultScreen(display));
  const int screenHeight = DisplayHeight(display, DefaultScreen(display));
  const int x0 = std::max(left, 0), y0 = std::max(top, 0);
  const int x1 = std::min(left + attributes.width, screenWidth), y1 = std::min(top + attributes.height, screenHeight);
  if (x1 <= x0 || y1 <= y0) return seen;
  XImage* image = XGetImage(display, root, x0, y0, static_cast<unsigned>(x1 - x0), static_cast<unsigned>(y1 - y0),
                            AllPlanes, ZPixmap);
  if (!image) return seen;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const unsigned long pixel = XGetPixel(image, x - x0, y - y0) & 0xFFFFFF;
      if (pixel == 0) continue;
      seen.colors.insert(pixel);
      ++seen.lit;
      seen.right = std::max(seen.right, x - left);
      seen.bottom = std::max(seen.bottom, y - top);
    }
  XDestroyImage(image);
  return seen;
}

// Looks at the window until `enough` holds of what is seen, for a few
// seconds at most; the last sight.
Seen watch(Display* display, Window window, const std::function<bool(const Seen&)>& enough) {
  const Deadline deadline = std::chrono::steady_clock::now() + 5s;
  Seen seen;
  do {
    std::this_thread::sleep_for(50ms);
    seen = seenIn(display, window);
  } while (!enough(seen) && std::chrono::steady_clock::now() < deadline);
  return seen;
}

// A window of a client of the test's own, as a screen-saver host makes one:
// black, mapped, and not placed by the window manager.
Window hostWindow(Display* display, int width, int height, unsigned long background = 0) {
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = background;
  const Window window = XCreateWindow(display, DefaultRootWindow(display), 10, 10, static_cast<unsigned>(width),
                                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                      CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display, window);
  XSync(display, False);
  return window;
}

std::string hex(Window window) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", window);
  return text;
}

struct HostRow {
  std::string name;
  // The saver's options and environment for the window (0: the root).
  std::function<std::vector<std::string>(Window)> args;
  std::function<std::vector<std::string>(Window)> environment;
  bool root = false;
};

std::vector<std::string> none(Window) { return {}; }

class SaverHosts : public ::testing::TestWithParam<HostRow> {};

// The objects show in their colour where the host said, and SIGTERM ends
// the saver within a second, as hosts expect.
TEST_P(SaverHosts, DrawsInTheWindowAndEndsOnSigterm) {
  ScratchFolder folder;
  writeCube(folder.file("cube.lnz"));
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Window window = GetParam().root ? DefaultRootWindow(display) : hostWindow(display, 320, 240);
  std::vector<std::string> args = GetParam().args(window);
  args.push_back(folder.file("cube.lnz"));
  Saver saver(folder.path(), args, GetParam().environment(window));
  const Seen seen = watch(display, window, [](const Seen& s) { return !s.colors.empty(); });
  EXPECT_EQ(seen.colors, std::set<unsigned long>{kRed}) << saver.err();
  ASSERT_EQ(kill(saver.pid, SIGTERM), 0);
  const int status = saver.waitFor(1000ms);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "wait status " << status;
  EXPECT_EQ(saver.err(), "");
  if (!GetParam().root) XDestroyWindow(display, window);
  XCloseDisplay(display);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, SaverHosts,
    ::testing::Values(
        HostRow{"WindowIdInDecimal", [](Window w) { return std::vector<std::string>{"--window-id", std::to_string(w)}; },
                none},
        HostRow{"WindowIdInHex", [](Window w) { return std::vector<std::string>{"--window-id=" + hex(w)}; }, none},
        HostRow{"XscreensaverWindow", none,
                [](Window w) { return std::vector<std::string>{"XSCREENSAVER_WINDOW=" + hex(w)}; }},
        HostRow{"RootWindow", [](Window) { return std::vector<std::string>{"--root"}; }, none, true},
        // Hosts start their hacks with -root and mean the window they name.
        HostRow{"RootUnderAHost", [](Window) { return std::vector<std::string>{"-root"}; },
                [](Window w) { return std::vector<std::string>{"XSCREENSAVER_WINDOW=" + std::to_string(w)}; }}),
    [](const auto& info) { return info.param.name; });

// A small preview grown to a large window: the objects fly over all of it.
TEST(SaverX, FollowsTheWindowsSize) {
  ScratchFolder folder;
  writeCube(folder.file("cube.lnz"));
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Window window = hostWindow(display, 160, 120);
  Saver saver(folder.path(), {"--window-id", hex(window), folder.file("cube.lnz")});
  Seen seen = watch(display, window, [](const Seen& s) { return !s.colors.empty(); });
  ASSERT_FALSE(seen.colors.empty()) << saver.err();
  EXPECT_LT(seen.right, 160);
  XResizeWindow(display, window, 640, 480);
  XSync(display, False);
  seen = watch(display, window, [](const Seen& s) { return s.right >= 200 || s.bottom >= 160; });
  EXPECT_TRUE(seen.right >= 200 || seen.bottom >= 160) << "drawn up to " << seen.right << ", " << seen.bottom;
  XDestroyWindow(display, window);
  XCloseDisplay(display);
}

// The window named `name` under `parent`, at any depth, or 0.
Window windowNamed(Display* display, Window parent, const std::string& name) {
  char* title = nullptr;
  const bool found = XFetchName(display, parent, &title) && title && name == title;
  if (title) XFree(title);
  if (found) return parent;
  Window root = 0, up = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
  Window match = 0;
  for (unsigned i = 0; i < count && !match; ++i) match = windowNamed(display, children[i], name);
  if (children) XFree(children);
  return match;
}

// The saver's own window, once it is there (a few seconds at most), or 0.
Window awaitSaverWindow(Display* display) {
  Window window = 0;
  const Deadline deadline = deadlineFromNow();
  while (!window && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
    window = windowNamed(display, DefaultRootWindow(display), "Wireframe objects");
  }
  return window;
}

class SaverTrail : public ::testing::TestWithParam<std::string> {};

// Each frame takes the last one's place, in a host's window and in the
// saver's own: a cube that crosses the window many times its own size in a
// second leaves no trail behind. One frame of it (twelve edges of at most
// 110 pixels here) lights far fewer pixels than the bound; the frames of
// half a second would light thousands more.
TEST_P(SaverTrail, LeavesNoTrail) {
  ScratchFolder folder;
  writeCube(folder.file("cube.lnz"));
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const bool own = GetParam() == "OwnWindow";
  const std::string runtime = folder.file("runtime");
  mkdir(runtime.c_str(), 0700);
  const Window host = own ? 0 : hostWindow(display, 320, 240);
  Saver saver(folder.path(), {own ? "--window" : "--window-id=" + hex(host), folder.file("cube.lnz")},
              {"QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=" + runtime});
  const Window window = own ? awaitSaverWindow(display) : host;
  ASSERT_NE(window, 0u) << saver.err();
  if (own) {
    XResizeWindow(display, window, 320, 240);
    XSync(display, False);
  }
  ASSERT_FALSE(watch(display, window, [](const Seen& s) { return !s.colors.empty(); }).colors.empty()) << saver.err();
  for (int look = 0; look < 10; ++look) {
    std::this_thread::sleep_for(100ms);
    const Seen seen = seenIn(display, window);
    EXPECT_GT(seen.lit, 0) << "look " << look;
    EXPECT_LT(seen.lit, 2000) << "look " << look;
  }
  if (!own) XDestroyWindow(display, window);
  XCloseDisplay(display);
}

INSTANTIATE_TEST_SUITE_P(Windows, SaverTrail, ::testing::Values("HostWindow", "OwnWindow"),
                         [](const auto& info) { return info.param; });

// A host whose window is not black, partly covered and uncovered again:
// the X server fills what shows again with the window's background, and
// the saver paints it black again.
TEST(SaverX, PaintsWhatIsUncoveredAgain) {
  ScratchFolder folder;
  writeCube(folder.file("cube.lnz"));
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Window window = hostWindow(display, 320, 240, kWhite);
  const auto noWhite = [](const Seen& s) { return !s.colors.empty() && s.colors.count(kWhite) == 0; };
  Saver saver(folder.path(), {"--window-id", hex(window), folder.file("cube.lnz")});
  ASSERT_TRUE(noWhite(watch(display, window, noWhite))) << "the window is painted black at the start";
  const Window cover = hostWindow(display, 150, 100, 0x00FF00);
  XUnmapWindow(display, cover);
  XSync(display, False);
  const Seen seen = watch(display, window, noWhite);
  EXPECT_TRUE(noWhite(seen)) << "the uncovered part is black again; " << seen.lit << " pixels lit";
  XDestroyWindow(display, cover);
  XDestroyWindow(display, window);
  XCloseDisplay(display);
}

// A host that destroys its window has ended the saver's turn.
TEST(SaverX, EndsQuietlyWhenTheWindowGoesAway) {
  ScratchFolder folder;
  writeCube(folder.file("cube.lnz"));
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Window window = hostWindow(display, 200, 150);
  Saver saver(folder.path(), {"--window-id", std::to_string(window), folder.file("cube.lnz")});
  watch(display, window, [](const Seen& s) { return !s.colors.empty(); });
  XDestroyWindow(display, window);
  XSync(display, False);
  const int status = saver.waitFor(1000ms);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  EXPECT_EQ(saver.err(), "");
  XCloseDisplay(display);
}

// With no host, a window of its own.
TEST(SaverX, DrawsInAWindowOfItsOwn) {
  ScratchFolder folder;
  writeCube(folder.file("cube.lnz"));
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  Saver saver(folder.path(), {"--window", folder.file("cube.lnz")}, {"QT_QPA_PLATFORM=xcb"});
  const Window window = awaitSaverWindow(display);
  ASSERT_NE(window, 0u) << saver.err();
  const Seen seen = watch(display, window, [](const Seen& s) { return !s.colors.empty(); });
  EXPECT_EQ(seen.colors, std::set<unsigned long>{kRed}) << saver.err();
  ASSERT_EQ(kill(saver.pid, SIGTERM), 0);
  const int status = saver.waitFor(1000ms);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "wait status " << status;
  XCloseDisplay(display);
}

struct ComingBackRow {
  std::string name;
  std::vector<std::string> xdotool;  // what the person does
};

class SaverFullScreen : public ::testing::TestWithParam<ComingBackRow> {};

// Over the whole screen, the saver shows the objects until the person comes
// back; a pointer that stays where it was ends nothing.
TEST_P(SaverFullScreen, EndsWhenThePersonComesBack) {
  ScratchFolder folder;
  writeCube(folder.file("cube.lnz"));
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  ASSERT_EQ(runX({"xdotool", "mousemove", "100", "100"}), 0);
  const std::string runtime = folder.file("runtime");
  mkdir(runtime.c_str(), 0700);
  Saver saver(folder.path(), {"--fullscreen", folder.file("cube.lnz")},
              {"QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=" + runtime});
  const Window window = awaitSaverWindow(display);
  ASSERT_NE(window, 0u) << saver.err();
  const Seen seen = watch(display, DefaultRootWindow(display), [](const Seen& s) { return !s.colors.empty(); });
  EXPECT_EQ(seen.colors, std::set<unsigned long>{kRed}) << "the screen shows only the cube on black";
  EXPECT_EQ(saver.waitFor(500ms), -1) << "a still pointer ends nothing";
  ASSERT_EQ(runX(GetParam().xdotool), 0);
  const int status = saver.waitFor(1000ms);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  EXPECT_EQ(saver.err(), "");
  XCloseDisplay(display);
}

INSTANTIATE_TEST_SUITE_P(Input, SaverFullScreen,
                         ::testing::Values(ComingBackRow{"Key", {"xdotool", "key", "shift"}},
                                           ComingBackRow{"PointerMoves", {"xdotool", "mousemove_relative", "5", "0"}},
                                           ComingBackRow{"Click", {"xdotool", "click", "1"}}),
                         [](const auto& info) { return info.param.name; });

// A window that is not there is an error with a reason.
TEST(SaverX, AWindowThatIsNotThereIsAnError) {
  ScratchFolder folder;
  writeCube(folder.file("cube.lnz"));
  Saver saver(folder.path(), {"--window-id", "0x7ffffff", folder.file("cube.lnz")});
  const int status = saver.waitFor(5000ms);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "wait status " << status;
  EXPECT_EQ(saver.err(), "praxolin-saver: there is no window 0x7ffffff\n");
}

// The saver as the lock screen: the desktop locked by praxolin-lock with a
// password set, the objects drawn over the whole screen beneath the prompt.
class SaverLock : public ::testing::Test {
 protected:
  ScratchFolder folder;
  std::string runtime = folder.file("runtime");
  std::string config = folder.file("config");
  Display* display = XOpenDisplay(nullptr);

  void SetUp() override {
    ASSERT_NE(display, nullptr);
    mkdir(runtime.c_str(), 0700);
    mkdir(config.c_str(), 0700);
    writeCube(folder.file("cube.lnz"));
  }
  void TearDown() override {
    // Whatever the test left, the next one starts unlocked.
    if (lockWindow(display) != 0) {
      runX({"xdotool", "type", "correct horse"});
      runX({"xdotool", "key", "Return"});
      becomes([&] { return lockWindow(display) == 0; }, 5000ms);
    }
    XCloseDisplay(display);
  }
  std::vector<std::string> environment() const {
    return {"QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=" + runtime, "PRAXOLIN_DESKTOP_PROFILE=" + config + "/desktop.ini",
            "TUVIX_AREA_NAME=saver-lock-test"};
  }
  // Sets the lockup password as a person does, with praxolin-desktop-password.
  void setPassword(const std::string& password) {
    const std::string command =
        "PRAXOLIN_DESKTOP_PROFILE='" + config + "/desktop.ini' '" PASSWORD_PROGRAM "' >/dev/null";
    FILE* program = popen(command.c_str(), "w");
    ASSERT_NE(program, nullptr);
    std::fprintf(program, "%s\n%s\n", password.c_str(), password.c_str());
    ASSERT_EQ(pclose(program), 0);
  }
  // The whole screen as the lock shows it, once the cube is on it.
  Seen lockScreen() {
    return watch(display, DefaultRootWindow(display), [](const Seen& s) { return s.colors.count(kRed) > 0; });
  }
  void unlockAtThePrompt() {
    ASSERT_EQ(runX({"xdotool", "type", "correct horse"}), 0);
    ASSERT_EQ(runX({"xdotool", "key", "Return"}), 0);
  }
};

TEST_F(SaverLock, DrawsOnTheLockScreenUntilUnlocked) {
  setPassword("correct horse");
  Saver saver(folder.path(), {"--lock", folder.file("cube.lnz")}, environment());
  ASSERT_TRUE(becomes([&] { return lockOnTop(display); }, 10000ms)) << saver.err();
  EXPECT_FALSE(keyboardGrabbable(display)) << "the lock holds the keyboard";
  EXPECT_EQ(lockScreen().colors, std::set<unsigned long>{kRed}) << "the cube on black over the whole screen";
  unlockAtThePrompt();
  const int status = saver.waitFor(5000ms);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status << "; " << saver.err();
  EXPECT_EQ(lockWindow(display), 0u);
  EXPECT_TRUE(keyboardGrabbable(display));
  EXPECT_EQ(saver.err(), "");
}

TEST_F(SaverLock, AKilledSaverLeavesTheDesktopLocked) {
  setPassword("correct horse");
  Saver saver(folder.path(), {"--lock", folder.file("cube.lnz")}, environment());
  ASSERT_TRUE(becomes([&] { return lockOnTop(display); }, 10000ms)) << saver.err();
  lockScreen();
  ASSERT_EQ(kill(saver.pid, SIGKILL), 0);
  ASSERT_NE(saver.waitFor(1000ms), -1);
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(lockOnTop(display));
  EXPECT_FALSE(keyboardGrabbable(display));
  EXPECT_FALSE(pointerGrabbable(display));
  unlockAtThePrompt();
  EXPECT_TRUE(becomes([&] { return lockWindow(display) == 0; }, 5000ms)) << "the password still unlocks";
}

TEST_F(SaverLock, WithoutAPasswordNothingLocks) {
  Saver saver(folder.path(), {"--lock", folder.file("cube.lnz")}, environment());
  const int status = saver.waitFor(10000ms);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "wait status " << status;
  EXPECT_NE(saver.err().find("praxolin-saver: cannot lock the desktop"), std::string::npos) << saver.err();
  EXPECT_EQ(lockWindow(display), 0u);
  EXPECT_TRUE(keyboardGrabbable(display));
}

// A window that goes while it is looked at is an X error; the test goes on
// and fails on what it then sees, rather than Xlib ending it (and leaving
// its X server behind).
int ignoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  XSetErrorHandler(ignoreXError);
  // In a sanitizer build, the saver's window comes with the desktop's
  // system libraries, whose memory kept to the end is not the saver's leak.
  const char* leaks = std::getenv("LSAN_OPTIONS");
  const std::string suppressions = std::string("print_suppressions=0:suppressions=" SOURCE_DIR "/tests/smoke/lsan.supp") +
                                   (leaks && *leaks ? std::string(":") + leaks : "");
  setenv("LSAN_OPTIONS", suppressions.c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new XSession);
  return RUN_ALL_TESTS();
}
