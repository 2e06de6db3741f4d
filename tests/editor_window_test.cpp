// The editor's real window in a real X server with a window manager, used
// with the mouse from outside as a person would: the window is made larger,
// the object is turned by a drag in the preview and its lines are clicked.
// What the editor did is learnt from outside too, from the window's size
// and from the pixels of its picture on the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/peer_process.h"
#include "tests/support/run_as_nobody.h"
#include "tests/support/x_session.h"
// Xlib last: its macros (None, Bool) trip GoogleTest's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Clock = std::chrono::steady_clock;

bool xvfbInstalled() {
  const char* path = std::getenv("PATH");
  for (std::string rest = path ? path : ""; !rest.empty();) {
    const std::size_t colon = rest.find(':');
    const std::string dir = rest.substr(0, colon);
    rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    if (!dir.empty() && access((dir + "/Xvfb").c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Waits up to ten seconds for `condition`, looking again every 50 ms.
bool becomesTrue(const std::function<bool()>& condition) {
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// The first line `command` writes, or empty.
std::string firstLineOf(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  char line[256] = {};
  const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
  pclose(pipe);
  std::string text = got ? line : "";
  return text.substr(0, text.find('\n'));
}

bool xdotool(const std::vector<std::string>& arguments) {
  std::vector<std::string> command{"xdotool"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return runX(command) == 0;
}

// The window's picture as the screen shows it, 0xRRGGBB per pixel.
struct Shot {
  int width = 0, height = 0;
  std::vector<unsigned> pixels;
  unsigned at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

struct Rect {
  int left, top, right, bottom;  // right and bottom exclusive
};

constexpr unsigned kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xFF0000, kGreen = 0x00FF00;
// What the preview draws on its black: the axes, the object, the selected
// line, the line under edit and the focus frame.
bool inPicture(unsigned pixel) {
  return pixel == kBlack || pixel == kWhite || pixel == kRed || pixel == kGreen || pixel == 0xFF00FF ||
         pixel == 0x00FFFF || pixel == 0xFFFF00 || pixel == 0xCCCCCC;
}

int count(const Shot& shot, const Rect& r, unsigned colour) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (shot.at(x, y) == colour) ++n;
  return n;
}

bool sameIn(const Shot& a, const Shot& b, const Rect& r) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (a.at(x, y) != b.at(x, y)) return false;
  return true;
}

class EditorWindow {
 public:
  EditorWindow() {
    display_ = XOpenDisplay(nullptr);
    if (display_) window_ = static_cast<Window>(std::stoul(findWindow()));
  }
  ~EditorWindow() {
    if (display_) XCloseDisplay(display_);
  }
  EditorWindow(const EditorWindow&) = delete;
  EditorWindow& operator=(const EditorWindow&) = delete;

  bool found() const { return window_ != 0; }
  Window id() const { return window_; }

  std::pair<int, int> size() const {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window_, &attributes);
    return {attributes.width, attributes.height};
  }

  // Where the window's (x, y) is on the screen.
  std::pair<int, int> onScreen(int x, int y) const {
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
    return {rootX, rootY};
  }

  // Where the pointer is, in the window's coordinates.
  std::pair<int, int> pointer() const {
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = -1, y = -1;
    unsigned mask = 0;
    XQueryPointer(display_, window_, &root, &child, &rootX, &rootY, &x, &y, &mask);
    return {x, y};
  }

  Shot shot() const {
    const auto [width, height] = size();
    Shot shot;
    XImage* image = XGetImage(display_, window_, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image) return shot;
    shot.width = width;
    shot.height = height;
    shot.pixels.reserve(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) shot.pixels.push_back(static_cast<unsigned>(XGetPixel(image, x, y)) & 0xFFFFFF);
    XDestroyImage(image);
    return shot;
  }

 private:
  static std::string findWindow() {
    const std::string id =
        firstLineOf("xdotool search --sync --onlyvisible --name '^Wireframe Object Editor - objects' 2>/dev/null");
    return id.empty() ? "0" : id;
  }

  Display* display_ = nullptr;
  Window window_ = 0;
};

// The preview: the rectangle of the picture's colours round the one green
// pixel, the line under edit at the origin, which the preview centres.
std::optional<Rect> previewIn(const Shot& shot) {
  int cx = -1, cy = -1;
  for (int y = 0; y < shot.height && cx < 0; ++y)
    for (int x = 0; x < shot.width; ++x)
      if (shot.at(x, y) == kGreen) {
        cx = x;
        cy = y;
        break;
      }
  if (cx < 0) return std::nullopt;
  Rect r{cx, cy, cx + 1, cy + 1};
  while (r.left > 0 && inPicture(shot.at(r.left - 1, cy))) --r.left;
  while (r.right < shot.width && inPicture(shot.at(r.right, cy))) ++r.right;
  while (r.top > 0 && inPicture(shot.at(cx, r.top - 1))) --r.top;
  while (r.bottom < shot.height && inPicture(shot.at(cx, r.bottom))) ++r.bottom;
  return r;
}

// The topmost and the bottommost white pixel of the preview.
std::pair<int, int> whiteAt(const Shot& shot, const Rect& pane, bool topmost) {
  for (int i = 0; i < pane.bottom - pane.top; ++i) {
    const int y = topmost ? pane.top + i : pane.bottom - 1 - i;
    for (int x = pane.left; x < pane.right; ++x)
      if (shot.at(x, y) == kWhite) return {x, y};
  }
  return {-1, -1};
}

// The rows of the list (under the preview) that have `colour`: the first
// and the last, or -1.
std::pair<int, int> rowsOf(const Shot& shot, const Rect& list, unsigned colour) {
  int first = -1, last = -1;
  for (int y = list.top; y < list.bottom; ++y)
    for (int x = list.left; x < list.right; ++x)
      if (shot.at(x, y) == colour) {
        if (first < 0) first = y;
        last = y;
        break;
      }
  return {first, last};
}

// The colour that most pixels of the list have after and none before: the
// selected row's.
unsigned newColour(const Shot& before, const Shot& after, const Rect& list) {
  std::map<unsigned, int> counts;
  for (int y = list.top; y < list.bottom; ++y)
    for (int x = list.left; x < list.right; ++x) ++counts[after.at(x, y)];
  for (int y = list.top; y < list.bottom; ++y)
    for (int x = list.left; x < list.right; ++x) counts.erase(before.at(x, y));
  unsigned best = kBlack;
  int most = 0;
  for (const auto& [colour, n] : counts)
    if (n > most) {
      most = n;
      best = colour;
    }
  return best;
}

class EditorWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it)";
  }
};

TEST_F(EditorWindowTest, ResizeDragAndPickWithTheRealMouse) {
  ScratchFolder folder;
  std::ifstream axes(AXES_PATH, std::ios::binary);
  std::ofstream(folder.file("praxolin.dat"), std::ios::binary) << axes.rdbuf();
  // Two lines across, one high and one low: the high one is the first in
  // the list.
  std::ofstream(folder.file("objects.lnz"), std::ios::binary)
      << "01_0100_0100_0100_10_10_10_15_0_N_\r\n"
         "-00500 +00600 +00000 +00500 +00600 +00000_\r\n"
         "-00500 -00600 +00000 +00500 -00600 +00000_\r\n";
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
  std::vector<std::string> environment;
  for (const std::string& entry : currentEnvironment()) {
    const std::string name = entry.substr(0, entry.find('='));
    if (name != "QT_QPA_PLATFORM" && name != "XDG_CONFIG_HOME" && name != "XDG_STATE_HOME" &&
        name != "PRAXOLIN_READY_FD")
      environment.push_back(entry);
  }
  environment.push_back("QT_QPA_PLATFORM=xcb");
  environment.push_back("XDG_CONFIG_HOME=" + folder.file("config"));
  environment.push_back("XDG_STATE_HOME=" + folder.file("state"));
  environment.push_back("PRAXOLIN_READY_FD=1");
  PeerProcess editor(PRAXOLIN_PATH, {"objects.lnz"}, environment);
  // The editor never ends by itself; whatever happens, it goes at the end.
  struct Ender {
    PeerProcess& editor;
    ~Ender() {
      if (editor.pid() > 0) editor.kill9();
    }
  } ender{editor};
  ASSERT_EQ(editor.line(), "ready");

  EditorWindow window;
  ASSERT_TRUE(window.found()) << "no window titled for objects.lnz";

  // Larger by the window manager's hand: the window takes the size.
  const auto [width, height] = window.size();
  const int wider = width + 120, taller = height + 100;
  ASSERT_TRUE(xdotool({"windowsize", std::to_string(window.id()), std::to_string(wider), std::to_string(taller)}));
  EXPECT_TRUE(becomesTrue([&] { return window.size() == std::make_pair(wider, taller); }))
      << "the window is " << window.size().first << " x " << window.size().second << ", not " << wider << " x "
      << taller;

  // The preview grown with the window, its picture drawn anew.
  Shot shot;
  std::optional<Rect> pane;
  ASSERT_TRUE(becomesTrue([&] {
    shot = window.shot();
    pane = previewIn(shot);
    return pane && pane->right - pane->left > 325 && count(shot, *pane, kWhite) > 50;
  })) << "no grown preview with the object on the screen";
  const Rect list{pane->left, pane->bottom + 6, pane->right, shot.height - 6};
  // The rotation spin buttons are at the top left, above everything else.
  const Rect rotation{0, 0, pane->left, pane->top + (pane->bottom - pane->top) / 4};

  auto moveTo = [&](int x, int y) {
    const auto [sx, sy] = window.onScreen(x, y);
    return xdotool({"mousemove", std::to_string(sx), std::to_string(sy)}) &&
           becomesTrue([&] { return window.pointer() == std::make_pair(x, y); });
  };
  auto press = [&](int x, int y) { return moveTo(x, y) && xdotool({"mousedown", "1"}); };
  // A click on the black first, so that the focus is in the preview and no
  // spin button's cursor blinks in the pictures compared.
  const int cornerX = pane->left + 10, cornerY = pane->bottom - 10;
  ASSERT_TRUE(press(cornerX, cornerY) && xdotool({"mouseup", "1"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const Shot unturned = window.shot();

  // A drag across turns the object, and the spin buttons show it. It
  // starts away from the click, which would make its press a double click.
  const int dragX = cornerX + 50;
  ASSERT_TRUE(press(dragX, cornerY));
  for (int step = 1; step <= 4; ++step) ASSERT_TRUE(moveTo(dragX + 10 * step, cornerY));
  ASSERT_TRUE(xdotool({"mouseup", "1"}));
  Shot turned;
  EXPECT_TRUE(becomesTrue([&] {
    turned = window.shot();
    return !sameIn(turned, unturned, rotation) && !sameIn(turned, unturned, *pane);
  })) << "the spin buttons or the picture did not change after the drag";
  ASSERT_EQ(count(turned, *pane, kRed), 0) << "no line is selected yet";

  // A click on the high line selects the first item and draws it red; one
  // on the low line moves the selection down the list.
  std::pair<int, int> selectedRows[2];
  unsigned selectedColour = kBlack;
  const Shot unselected = window.shot();
  for (int line = 0; line < 2; ++line) {
    SCOPED_TRACE(line == 0 ? "the high line" : "the low line");
    const Shot before = window.shot();
    const std::pair<int, int> white = whiteAt(before, *pane, line == 0);
    const int x = white.first, y = white.second;
    ASSERT_GE(x, 0) << "no white line on the screen";
    ASSERT_TRUE(press(x, y) && xdotool({"mouseup", "1"}));
    Shot after;
    EXPECT_TRUE(becomesTrue([&] {
      after = window.shot();
      return after.at(x, y) == kRed;
    })) << "the clicked line is not drawn red";
    EXPECT_GT(count(after, *pane, kRed), 20);
    if (line == 0) selectedColour = newColour(unselected, after, list);
    selectedRows[line] = rowsOf(after, list, selectedColour);
  }
  ASSERT_NE(selectedColour, kBlack) << "no row of the list was marked selected";
  EXPECT_GE(selectedRows[0].first, list.top);
  EXPECT_GT(selectedRows[1].first, selectedRows[0].second) << "the selection moved down to the second item";
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (xvfbInstalled()) testing::AddGlobalTestEnvironment(new XSession);
  return RUN_ALL_TESTS();
}
