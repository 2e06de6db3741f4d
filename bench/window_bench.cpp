// The window layer's speed goals:
//   - a list box of 100,000 items: one insert or delete at the top, with
//     the repaint it causes, in at most 10 ms;
//   - 100,000 lines across a 434 x 286 pane drawn through GpiMove/GpiLine
//     into the backing image in at most 50 ms; 1,000,000 lines fast enough
//     that the preview's whole repaint of them takes at most 100 ms. Each is
//     printed beside the same lines drawn plainly, pixel by pixel, and the
//     same counts of lines edge to edge and of short lines beside them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <chrono>
#include <random>
#include <string>

#include "draw/line_raster.h"

#include "platform/image_ps.h"
#include "platform/pmwin.h"
#include "platform/resources.h"
#include "platform/testing/windows.h"

namespace {

constexpr USHORT kDialog = 900;
constexpr USHORT kList = 901;

struct Layer {
  HAB hab;
  HMQ hmq;
  HWND dialog;
  QWidget* list;
};

// One dialog holding one list box of 100,000 items, shown.
Layer& layer() {
  static Layer* instance = [] {
    // Headless unless a display was asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* l = new Layer{};
    l->hab = WinInitialize(0);
    l->hmq = WinCreateMsgQueue(l->hab, 0);
    registerDialogTemplate(NULLHANDLE, {kDialog,
                                        "Bench",
                                        0,
                                        0,
                                        300,
                                        120,
                                        FCF_TITLEBAR,
                                        FS_DLGBORDER | WS_VISIBLE,
                                        {{ControlClass::ListBox,
                                          "",
                                          kList,
                                          4,
                                          4,
                                          278,
                                          100,
                                          WS_TABSTOP | WS_VISIBLE,
                                          {ppText(PP_FONTNAMESIZE, "10.System Monospaced")}}}});
    l->dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, nullptr, NULLHANDLE, kDialog, nullptr);
    const std::string text = "( +0000, +0000, +0000 ) - ( +0100, -0050, +1000 )";
    for (int i = 0; i < 100000; ++i) {
      WinSendDlgItemMsg(l->dialog, kList, LM_INSERTITEM, MPFROMLONG(LIT_END), MPFROMP(text.c_str()));
    }
    l->list = pmtest::widgetOf(WinWindowFromID(l->dialog, kList));
    QCoreApplication::processEvents();
    l->list->repaint();
    return l;
  }();
  return *instance;
}

void BM_ListInsertAtTopWithRepaint(benchmark::State& state) {
  Layer& l = layer();
  const char* text = "( +0001, +0002, +0003 ) - ( +0004, +0005, +0006 )";
  for (auto _ : state) {
    WinSendDlgItemMsg(l.dialog, kList, LM_INSERTITEM, MPFROMSHORT(0), MPFROMP(text));
    QCoreApplication::processEvents();
    l.list->repaint();
    state.PauseTiming();
    WinSendDlgItemMsg(l.dialog, kList, LM_DELETEITEM, MPFROMSHORT(0), nullptr);
    QCoreApplication::processEvents();
    l.list->repaint();
    state.ResumeTiming();
  }
  state.counters["items"] =
      static_cast<double>(LONGFROMMR(WinSendDlgItemMsg(l.dialog, kList, LM_QUERYITEMCOUNT, nullptr, nullptr)));
  state.SetLabel("goal: at most 10 ms");
}
BENCHMARK(BM_ListInsertAtTopWithRepaint)->Unit(benchmark::kMillisecond);

void BM_ListDeleteAtTopWithRepaint(benchmark::State& state) {
  Layer& l = layer();
  const char* text = "( +0001, +0002, +0003 ) - ( +0004, +0005, +0006 )";
  for (auto _ : state) {
    state.PauseTiming();
    WinSendDlgItemMsg(l.dialog, kList, LM_INSERTITEM, MPFROMSHORT(0), MPFROMP(text));
    QCoreApplication::processEvents();
    l.list->repaint();
    state.ResumeTiming();
    WinSendDlgItemMsg(l.dialog, kList, LM_DELETEITEM, MPFROMSHORT(0), nullptr);
    QCoreApplication::processEvents();
    l.list->repaint();
  }
  state.SetLabel("goal: at most 10 ms");
}
BENCHMARK(BM_ListDeleteAtTopWithRepaint)->Unit(benchmark::kMillisecond);

using Lines = std::vector<std::pair<POINTL, POINTL>>;

// Draws the lines in white, each as a move and a line, as the preview does.
void drawWhite(ImagePresentationSpace& ps, const Lines& lines) {
  GpiSetColor(&ps, CLR_WHITE);
  for (const auto& [from, to] : lines) {
    GpiMove(&ps, &from);
    GpiLine(&ps, &to);
  }
}

// Lines between random points of the pane, in every direction.
Lines linesInPane(std::size_t count) {
  std::mt19937 random(1);
  std::uniform_int_distribution<LONG> x(0, 433), y(0, 285);
  Lines lines(count);
  for (auto& line : lines) line = {{x(random), y(random)}, {x(random), y(random)}};
  return lines;
}

// The heaviest case of the same count: every line crosses the whole pane.
Lines edgeToEdgeLines(std::size_t count) {
  std::mt19937 random(2);
  std::uniform_int_distribution<LONG> x(0, 433), y(0, 285);
  Lines lines(count);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    lines[i] = i % 2 ? std::pair{POINTL{0, y(random)}, POINTL{433, y(random)}}
                     : std::pair{POINTL{x(random), 0}, POINTL{x(random), 285}};
  }
  return lines;
}

// Lines of 1 to 5 pixels anywhere in the pane, as a finely divided object
// gives: at 100,000 they cover the pane about twice over, too thinly for
// tiles to fill up, so nearly nothing can be skipped.
Lines shortLines(std::size_t count) {
  std::mt19937 random(3);
  std::uniform_int_distribution<LONG> x(0, 433), y(0, 285), offset(-4, 4);
  Lines lines(count);
  for (auto& line : lines) {
    const POINTL from{x(random), y(random)};
    line = {from, {from.x + offset(random), from.y + offset(random)}};
  }
  return lines;
}

using Clock = std::chrono::steady_clock;

// Fills the pane black and draws the lines through the presentation space;
// beside it, in the same run, the same picture drawn plainly: every pixel of
// every line set with rasterLine.
void paintLines(benchmark::State& state, const Lines& lines) {
  QImage image(434, 286, QImage::Format_RGB32);
  const RECTL all{0, 0, 434, 286};
  for (auto _ : state) {
    ImagePresentationSpace ps(&image);
    WinFillRect(&ps, &all, CLR_BLACK);
    drawWhite(ps, lines);
    benchmark::DoNotOptimize(image.constBits());
  }
  QImage plain(434, 286, QImage::Format_RGB32);
  constexpr int kRepeat = 5;
  const auto start = Clock::now();
  for (int i = 0; i < kRepeat; ++i) {
    plain.fill(Qt::black);
    auto* bits = reinterpret_cast<std::uint32_t*>(plain.bits());
    for (const auto& [from, to] : lines) rasterLine(bits, 434, 286, 434, from, to, qRgb(255, 255, 255));
  }
  const double plainSeconds = std::chrono::duration<double>(Clock::now() - start).count() / kRepeat;
  state.counters["plain_ms"] = plainSeconds * 1e3;
  if (plain != image) state.SkipWithError("the picture differs from the one drawn plainly");
}

// One picture of each kind and count, made once for every run.
template <Lines (*make)(std::size_t)>
const Lines& linesOf(std::int64_t count) {
  static const Lines small = make(100000), large = make(1000000);
  return count == 100000 ? small : large;
}

void BM_PaintLinesInPane(benchmark::State& state) {
  paintLines(state, linesOf<linesInPane>(state.range(0)));
  state.SetLabel(state.range(0) == 100000 ? "goal: at most 50 ms" : "goal: at most 100 ms with the transform");
}
BENCHMARK(BM_PaintLinesInPane)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaintEdgeToEdgeLines(benchmark::State& state) { paintLines(state, linesOf<edgeToEdgeLines>(state.range(0))); }
BENCHMARK(BM_PaintEdgeToEdgeLines)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaintShortLines(benchmark::State& state) { paintLines(state, linesOf<shortLines>(state.range(0))); }
BENCHMARK(BM_PaintShortLines)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
