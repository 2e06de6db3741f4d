// Painting: WM_PAINT made by WinGetMsg for invalid windows, and what a
// window procedure draws through WinBeginPaint, WinFillRect and the GPI
// calls, read back from the window's backing image.
#include <QImage>

#include "platform/image_ps.h"
#include "platform/testing/recording_ps.h"
#include "platform/testing/windows.h"
#include "platform/tests/window_fixture.h"

namespace testing_windows {
namespace {

// Replaces the procedure of a dialog's pane with one that draws a known picture, lets the message
// loop paint it, and reads single pixels back from the backing image. The replacement is a plain
// function, so the procedure it took over from and the number of paints are kept in globals, which
// SetUp sets anew for each test. The remaining tests need no window: they check the colour table,
// drawing straight into an image, and the model transform against a space that records its calls.
// Drawing coordinates grow upward while image rows grow downward, so reading a pixel flips y.
PFNWP previousPaneProc = nullptr;
int paintCount = 0;

// Black background, a pink horizontal line from (10, 10) to (20, 10), a
// cyan vertical one from (30, 5) to (30, 15), a green one-pixel line at
// (5, 5) and a yellow 3x2 rectangle from (40, 20).
MRESULT drawingPaneProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Everything except WM_PAINT goes to the procedure that was there before, so the pane otherwise
  // behaves as usual.
  if (msg != WM_PAINT) return previousPaneProc(hwnd, msg, mp1, mp2);
  // Counted before WinBeginPaint is tried, so paintThroughLoop ends even when no presentation
  // space is given.
  ++paintCount;
  RECTL rect{};
  HPS hps = WinBeginPaint(hwnd, nullptr, &rect);
  if (!hps) return MRFROMLONG(TRUE);
  WinFillRect(hps, &rect, CLR_BLACK);
  GpiSetColor(hps, CLR_PINK);
  POINTL a{10, 10}, b{20, 10};
  GpiMove(hps, &a);
  // Both ends are drawn: x from 10 to 20 makes eleven pixels, and x = 21 stays black.
  GpiLine(hps, &b);
  GpiSetColor(hps, CLR_CYAN);
  POINTL c{30, 5}, d{30, 15};
  GpiMove(hps, &c);
  GpiLine(hps, &d);
  GpiSetColor(hps, CLR_GREEN);
  POINTL e{5, 5};
  GpiMove(hps, &e);
  // A line to the current position still sets that one pixel.
  GpiLine(hps, &e);
  // The right and top edges are not filled: columns 40 to 42 and rows 20 and 21 turn yellow.
  RECTL box{40, 20, 43, 22};
  WinFillRect(hps, &box, CLR_YELLOW);
  WinEndPaint(hps);
  return MRFROMLONG(TRUE);
}

class PaintingTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    dialog_ = openDialog();
    pane_ = control(dialog_, kPane);
    previousPaneProc = WinSubclassWindow(pane_, drawingPaneProc);
    // The count is global and would otherwise carry over from an earlier test in the same process.
    paintCount = 0;
  }

  // Takes messages with WinGetMsg until the pane was painted once.
  void paintThroughLoop() {
    WinInvalidateRect(pane_, nullptr, FALSE);
    // The count is tested before WinGetMsg is called, so once the pane is painted the loop ends
    // without waiting for another message.
    QMSG qmsg{};
    while (paintCount == 0 && WinGetMsg(hab_, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab_, &qmsg);
  }

  // The colour at window coordinates (x, y), y upward.
  QRgb pixel(int x, int y) const {
    // Needs a backing image, so callers paint first.
    const QImage* image = pmtest::backingImageOf(pane_);
    // In an image 100 rows high, y = 10 is row 89. The mask drops the alpha byte, which leaves a
    // value comparable with 0xRRGGBB.
    return image->pixel(x, image->height() - 1 - y) & 0xFFFFFF;
  }

  HWND dialog_ = NULLHANDLE;
  HWND pane_ = NULLHANDLE;
};

TEST_F(PaintingTest, InvalidWindowGetsWmPaintFromGetMsgWhenQueueIsEmpty) {
  WinPostMsg(dialog_, WM_USER + 1, nullptr, nullptr);
  WinInvalidateRect(pane_, nullptr, FALSE);
  QMSG qmsg{};
  ASSERT_TRUE(WinGetMsg(hab_, &qmsg, NULLHANDLE, 0, 0));
  EXPECT_EQ(qmsg.msg, WM_USER + 1);  // posted messages come first
  ASSERT_TRUE(WinGetMsg(hab_, &qmsg, NULLHANDLE, 0, 0));
  EXPECT_EQ(qmsg.msg, WM_PAINT);
  EXPECT_EQ(qmsg.hwnd, pane_);
  // WinGetMsg only hands over the WM_PAINT; the drawing and the counting happen when it is
  // dispatched to drawingPaneProc.
  WinDispatchMsg(hab_, &qmsg);
  EXPECT_EQ(paintCount, 1);
  // Painted and valid: no second WM_PAINT.
  EXPECT_FALSE(WinPeekMsg(hab_, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE));
}

TEST_F(PaintingTest, InvalidatingTwiceGivesOnePaint) {
  WinInvalidateRect(pane_, nullptr, FALSE);
  // The area is already invalid, so this adds no second WM_PAINT to the first.
  WinInvalidateRect(pane_, nullptr, FALSE);
  pump();
  EXPECT_EQ(paintCount, 1);
}

TEST_F(PaintingTest, BackingImageHasTheWindowsSize) {
  paintThroughLoop();
  RECTL rect{};
  ASSERT_TRUE(WinQueryWindowRect(pane_, &rect));
  const QImage* image = pmtest::backingImageOf(pane_);
  ASSERT_NE(image, nullptr);
  // A window's own rectangle starts at (0, 0), so xRight and yTop are its width and height.
  EXPECT_EQ(image->width(), rect.xRight);
  EXPECT_EQ(image->height(), rect.yTop);
}

struct PixelCase {
  const char* name;
  int x;
  int y;
  QRgb rgb;
};

// Builds on PaintingTest, so each row opens and paints a dialog of its own and no row depends on
// another.
class PaintedPixelTest : public PaintingTest, public ::testing::WithParamInterface<PixelCase> {};

TEST_P(PaintedPixelTest, PixelHasColour) {
  paintThroughLoop();
  const PixelCase& expected = GetParam();
  EXPECT_EQ(pixel(expected.x, expected.y), expected.rgb) << std::hex << pixel(expected.x, expected.y);
}

// Several rows pair a drawn pixel with a neighbour just outside the shape, so a line or box one
// pixel too long is caught: (42, 21) is yellow and (43, 21) is black.
const PixelCase kPixels[] = {
    {"PinkLineStart", 10, 10, 0xFF00FF},     {"PinkLineEnd", 20, 10, 0xFF00FF},
    {"BeyondPinkLineEnd", 21, 10, 0x000000}, {"AbovePinkLine", 15, 11, 0x000000},
    {"CyanLineBottom", 30, 5, 0x00FFFF},     {"CyanLineTop", 30, 15, 0x00FFFF},
    {"ZeroLengthLine", 5, 5, 0x00FF00},      {"BesideZeroLengthLine", 6, 5, 0x000000},
    {"FillInside", 42, 21, 0xFFFF00},        {"FillRightEdgeExclusive", 43, 21, 0x000000},
    {"FillTopEdgeExclusive", 40, 22, 0x000000}, {"BlackBackground", 0, 0, 0x000000},
};

INSTANTIATE_TEST_SUITE_P(Pixels, PaintedPixelTest, ::testing::ValuesIn(kPixels),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaintingTest, MessagesOtherThanPaintReachThePreviousProcedure) {
  // The static frame's own procedure validates on WM_PAINT and returns 0
  // for what it does not know.
  EXPECT_EQ(previousPaneProc(pane_, WM_ERASEBACKGROUND, nullptr, nullptr), nullptr);
  // This one is sent to the window and so passes through drawingPaneProc, while the call above
  // goes straight to the old procedure.
  EXPECT_EQ(WinSendMsg(pane_, WM_USER + 3, nullptr, nullptr), nullptr);
  EXPECT_EQ(paintCount, 0);
}

TEST_F(PaintingTest, BeginPaintRefusesWindowsThatDoNotDrawThemselves) {
  EXPECT_EQ(WinBeginPaint(control(dialog_, kList), nullptr, nullptr), nullptr);
  EXPECT_FALSE(WinEndPaint(nullptr));
}

struct ColourCase {
  const char* name;
  LONG index;
  QRgb rgb;
};

class ColourTableTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourTableTest, IndexGivesColour) {
  QRgb rgb = 0;
  // An index without a colour stops the test here, before the value is compared.
  ASSERT_TRUE(colorOfIndex(GetParam().index, &rgb));
  EXPECT_EQ(rgb & 0xFFFFFF, GetParam().rgb);
}

const ColourCase kColours[] = {
    {"White", CLR_WHITE, 0xFFFFFF}, {"Black", CLR_BLACK, 0x000000}, {"Blue", CLR_BLUE, 0x0000FF},
    {"Red", CLR_RED, 0xFF0000},     {"Pink", CLR_PINK, 0xFF00FF},   {"Green", CLR_GREEN, 0x00FF00},
    {"Cyan", CLR_CYAN, 0x00FFFF},   {"Yellow", CLR_YELLOW, 0xFFFF00}, {"PaleGray", CLR_PALEGRAY, 0xCCCCCC},
};

INSTANTIATE_TEST_SUITE_P(Colours, ColourTableTest, ::testing::ValuesIn(kColours),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImagePresentationSpaceTest, UnknownColourIndexKeepsCurrentColour) {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::black);
  ImagePresentationSpace ps(&image);
  ps.setColor(CLR_RED);
  // Neither 16 nor -3 replaces the colour, so the point below is still drawn in red.
  ps.setColor(16);
  ps.setColor(-3);
  POINTL point{3, 3};
  ps.move(point);
  ps.line(point);
  // y = 3 counted upward in an image of 8 rows is row 4.
  EXPECT_EQ(image.pixel(3, 8 - 1 - 3) & 0xFFFFFF, 0xFF0000u);
  QRgb unused = 0;
  EXPECT_FALSE(colorOfIndex(16, &unused));
}

TEST(ImagePresentationSpaceTest, LineEndBecomesCurrentPosition) {
  QImage image(20, 20, QImage::Format_RGB32);
  image.fill(Qt::black);
  ImagePresentationSpace ps(&image);
  ps.setColor(CLR_WHITE);
  POINTL a{1, 1}, b{10, 1}, c{10, 10};
  ps.move(a);
  ps.line(b);
  ps.line(c);  // continues from (10, 1)
  EXPECT_EQ(ps.currentPosition().x, 10);
  EXPECT_EQ(ps.currentPosition().y, 10);
  // (10, 5) lies on the second line only, and only if that line began at (10, 1); from (1, 1) it
  // would have run diagonally and missed this pixel.
  EXPECT_EQ(image.pixel(10, 19 - 5) & 0xFFFFFF, 0xFFFFFFu);
}

// The model transform moves every point the GPI calls draw, single lines
// and batches alike; a matrix it cannot take changes nothing.
struct TransformCase {
  const char* name;
  // Points are rows multiplied by the matrix: x' = M11*x + M21*y + M31 and y' = M12*x + M22*y +
  // M32. The four M11 to M22 factors are fixed-point numbers, the offsets plain integers.
  MATRIXLF matrix;
  BOOL taken;
  POINTL drawnFrom;  // where the line from (2, 3) to (6, 3) lands
  POINTL drawnTo;
};

class ModelTransformTest : public ::testing::TestWithParam<TransformCase> {};

TEST_P(ModelTransformTest, MovesSingleLinesAndBatches) {
  const TransformCase& c = GetParam();
  RecordingPresentationSpace ps;
  EXPECT_EQ(GpiSetModelTransformMatrix(&ps, 9, &c.matrix, TRANSFORM_REPLACE), c.taken);
  const POINTL from{2, 3}, to{6, 3};
  GpiMove(&ps, &from);
  GpiLine(&ps, &to);
  const POINTL batch[2] = {from, to};
  // Takes its points in pairs, each a line of its own, so two points make one move and one line.
  GpiPolyLineDisjoint(&ps, 2, batch);
  using Op = RecordingPresentationSpace::Op;
  // The space records points already transformed, and the batch must give the same two calls as
  // the single line.
  const std::vector<RecordingPresentationSpace::Call> expected = {
      {Op::Move, 0, c.drawnFrom}, {Op::Line, 0, c.drawnTo}, {Op::Move, 0, c.drawnFrom}, {Op::Line, 0, c.drawnTo}};
  EXPECT_EQ(ps.calls, expected);
}

// DoubledAndMoved takes (2, 3) to (2*2 + 10, 2*3 - 1) = (14, 5). TurnedAQuarter takes (x, y) to
// (-y, x), so (2, 3) becomes (-3, 2). The refused matrix leaves the points where they were.
const TransformCase kTransforms[] = {
    {"Identity", {MAKEFIXED(1, 0), 0, 0, 0, MAKEFIXED(1, 0), 0, 0, 0, 1}, TRUE, {2, 3}, {6, 3}},
    {"DoubledAndMoved", {MAKEFIXED(2, 0), 0, 0, 0, MAKEFIXED(2, 0), 0, 10, -1, 1}, TRUE, {14, 5}, {22, 5}},
    // 1.5 x 3 = 4.5 rounds away from zero to 5; 1.5 x 2 = 3.
    {"HalfStepsRoundToNearest", {MAKEFIXED(1, 0x8000), 0, 0, 0, MAKEFIXED(1, 0x8000), 0, 0, 0, 1}, TRUE, {3, 5}, {9, 5}},
    {"TurnedAQuarter", {0, MAKEFIXED(1, 0), 0, MAKEFIXED(-1, 0), 0, 0, 0, 0, 1}, TRUE, {-3, 2}, {-3, 6}},
    {"PerspectiveColumnRefused", {MAKEFIXED(2, 0), 0, 1, 0, MAKEFIXED(2, 0), 0, 0, 0, 1}, FALSE, {2, 3}, {6, 3}},
};

INSTANTIATE_TEST_SUITE_P(Matrices, ModelTransformTest, ::testing::ValuesIn(kTransforms),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace testing_windows
