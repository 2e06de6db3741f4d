// The preview on screens of one and of two device pixels per window pixel:
// lines one device pixel wide where the window's coordinates put them, none
// doubled, and the pointer picking and turning as on any screen. The
// desktop here has one screen of each density side by side (Qt's offscreen
// platform, set up before the first session), and each row moves the
// editor's window onto one of them.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/editids.h"
#include "editor/tests/editor_session.h"
#include "platform/image_ps.h"
#include "platform/testing/windows.h"
#include "tests/support/named_rows.h"

namespace {

using ::PrintTo;

struct ScaleCase {
  const char* name;
  const char* screen;  // the desktop's screen the window is moved to
  int ratio;   // its device pixels per window pixel
};

class PreviewScale : public testing::TestWithParam<ScaleCase> {};

// A line of the object as the preview drew it, in pane coordinates.
struct Drawn {
  LONG index;
  LineRecord line;
};

// Pixels of `colour` in the picture as shown (device pixels, rows from the
// top) that lie off the segment of device points (x1, y1)-(x2, y2), y
// upward; the segment is horizontal or vertical.
struct PixelCount {
  int on = 0;
  int off = 0;
};

PixelCount pixelsOnSegment(const QImage& shown, QRgb colour, LONG x1, LONG y1, LONG x2, LONG y2) {
  PixelCount count;
  for (int row = 0; row < shown.height(); ++row)
    for (int x = 0; x < shown.width(); ++x) {
      if ((shown.pixel(x, row) & 0xFFFFFF) != (colour & 0xFFFFFF)) continue;
      const LONG y = shown.height() - 1 - row;
      const bool on = x >= std::min(x1, x2) && x <= std::max(x1, x2) && y >= std::min(y1, y2) && y <= std::max(y1, y2);
      ++(on ? count.on : count.off);
    }
  return count;
}

QRgb rgbOf(LONG index) {
  QRgb rgb = 0;
  colorOfIndex(index, &rgb);
  return rgb;
}

void sendMouse(Driver& d, QEvent::Type type, POINTL at, Qt::MouseButton button, Qt::MouseButtons held) {
  d.gui([&] {
    QWidget* pane = pmtest::widgetOf(editorState->previewWindow);
    const QPointF local(at.x, pane->height() - 1 - at.y);
    QMouseEvent event(type, local, pane->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(pane, &event);
  });
  d.settle();
}

TEST_P(PreviewScale, LinesAreOneDevicePixelWideAndThePointerHitsThem) {
  const ScaleCase& c = GetParam();
  EditorSession session;
  // A horizontal and a vertical line, apart from each other and the axes.
  const std::string path = session.folder.file("two.lnz");
  {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("01_0000_0000_0000_00_00_00_00_0_N_\r\n", file);
    std::fputs("-00400 +00300 +00000 +00400 +00300 +00000_\r\n", file);
    std::fputs("-00300 -00400 +00000 -00300 +00200 +00000_\r\n", file);
    std::fclose(file);
  }
  qreal ratio = 0, redrawnRatio = 0;
  QSize paneSize;
  std::vector<Drawn> drawn;
  QImage shown, picked;
  LONG selected = -1, turnedY = -1;
  session.run({path}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    const HWND dialog = d.dialog();
    d.gui([&] {
      QWidget* window = pmtest::widgetOf(dialog)->window();
      for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == QLatin1String(c.screen)) {
          window->windowHandle()->setScreen(screen);
          window->move(screen->geometry().topLeft() + QPoint(40, 40));
        }
    });
    d.settle();
    // Shown once as it was drawn for the first screen, the pane draws
    // itself anew for this one without being asked.
    d.gui([&] { pmtest::widgetOf(editorState->previewWindow)->grab(); });
    d.settle();
    d.gui([&] { redrawnRatio = pmtest::backingImageOf(editorState->previewWindow)->devicePixelRatio(); });
    // The picture as the screen shows it, in its device pixels.
    auto show = [&] {
      d.paintPreview();
      QImage image;
      d.gui([&] {
        QWidget* pane = pmtest::widgetOf(editorState->previewWindow);
        ratio = pane->devicePixelRatio();
        paneSize = pane->size();
        image = pane->grab().toImage();
      });
      return image;
    };
    shown = show();
    d.gui([&] {
      LONG index = 0;
      for (const WireLine* line = editorState->objectDisplay->head; line; line = line->next)
        drawn.push_back({index++, line->line});
    });
    // A click on the middle of the horizontal line picks it.
    for (const Drawn& line : drawn)
      if (line.line.y1 == line.line.y2) {
        sendMouse(d, QEvent::MouseButtonPress, {(line.line.x1 + line.line.x2) / 2, line.line.y1}, Qt::LeftButton,
                  Qt::LeftButton);
        sendMouse(d, QEvent::MouseButtonRelease, {(line.line.x1 + line.line.x2) / 2, line.line.y1}, Qt::LeftButton,
                  Qt::NoButton);
      }
    selected = d.selection();
    picked = show();
    // A drag of 30 window pixels across turns by 30 degrees, whatever the
    // density.
    const POINTL from{paneSize.width() / 2, 20};
    sendMouse(d, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(d, QEvent::MouseMove, {from.x + 15, from.y}, Qt::NoButton, Qt::LeftButton);
    sendMouse(d, QEvent::MouseMove, {from.x + 30, from.y}, Qt::NoButton, Qt::LeftButton);
    sendMouse(d, QEvent::MouseButtonRelease, {from.x + 30, from.y}, Qt::LeftButton, Qt::NoButton);
    turnedY = d.spinValue(IDC_ROTATE_Y);
    d.quit();
  });
  ASSERT_EQ(ratio, c.ratio) << "the window is on the screen of the row";
  EXPECT_EQ(redrawnRatio, c.ratio) << "the pane redrew itself for the screen's density";
  ASSERT_EQ(shown.size(), paneSize * c.ratio) << "one pixel of the picture per device pixel";
  ASSERT_EQ(drawn.size(), 2u);
  const QRgb white = rgbOf(CLR_WHITE), red = rgbOf(CLR_RED);
  int whiteOn = 0;
  LONG horizontal = -1;
  for (const Drawn& line : drawn) {
    const LineRecord& l = line.line;
    SCOPED_TRACE("line " + std::to_string(line.index));
    ASSERT_TRUE(l.x1 == l.x2 || l.y1 == l.y2) << "straight across or up";
    if (l.y1 == l.y2) horizontal = line.index;
    // Every device pixel along the line, and no second row or column.
    const PixelCount count = pixelsOnSegment(shown, white, l.x1 * c.ratio, l.y1 * c.ratio, l.x2 * c.ratio,
                                             l.y2 * c.ratio);
    const LONG length = std::max(std::abs(l.x2 - l.x1), std::abs(l.y2 - l.y1)) * c.ratio + 1;
    EXPECT_EQ(count.on, length);
    whiteOn += count.on;
  }
  EXPECT_EQ(countPixels(shown, CLR_WHITE), whiteOn) << "no white pixel off the lines";
  ASSERT_GE(horizontal, 0);
  EXPECT_EQ(selected, horizontal) << "the click picked the line under it";
  const LineRecord& h = drawn[static_cast<std::size_t>(horizontal)].line;
  const PixelCount redCount = pixelsOnSegment(picked, red, h.x1 * c.ratio, h.y1 * c.ratio, h.x2 * c.ratio,
                                              h.y2 * c.ratio);
  EXPECT_EQ(redCount.on, std::abs(h.x2 - h.x1) * c.ratio + 1) << "the picked line is red where it was white";
  EXPECT_EQ(redCount.off, 0);
  EXPECT_EQ(turnedY, 30);
}

INSTANTIATE_TEST_SUITE_P(Screens, PreviewScale,
                         testing::Values(ScaleCase{"OneDevicePixelPerPixel", "single", 1},
                                         ScaleCase{"TwoDevicePixelsPerPixel", "double", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The desktop of two screens, side by side: the first of one device pixel
// per window pixel, the second of two. Qt reads it when the first session
// starts the application.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  std::string folder = (std::filesystem::temp_directory_path() / "praxolin-screens-XXXXXX").string();
  if (!mkdtemp(folder.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string config = folder + "/screens.json";
  FILE* file = std::fopen(config.c_str(), "w");
  if (!file) {
    std::perror(config.c_str());
    return 1;
  }
  std::fputs(
      "{\"screens\": ["
      "{\"name\": \"single\", \"x\": 0, \"y\": 0, \"width\": 1280, \"height\": 1024, \"logicalDpi\": 96, "
      "\"logicalBaseDpi\": 96, \"dpr\": 1},"
      "{\"name\": \"double\", \"x\": 1280, \"y\": 0, \"width\": 2560, \"height\": 2048, \"logicalDpi\": 96, "
      "\"logicalBaseDpi\": 96, \"dpr\": 2}]}\n",
      file);
  std::fclose(file);
  setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
  const int result = RUN_ALL_TESTS();
  std::remove(config.c_str());
  rmdir(folder.c_str());
  return result;
}
