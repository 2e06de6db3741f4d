// The window layer's speed goals:
//   - a list box of 100,000 or 1,000,000 items: one insert or delete at the
//     top, in the middle or at the end, with the repaint it causes, well
//     under 1 ms, and no dearer at a million items than at a hundred
//     thousand;
//   - filling it from the end as the editor does (LM_INSERTITEM at LIT_END
//     and LM_SETITEMHANDLE per item): well under 200 ns per item, of it
//     about 80 ns beside two sends of a message that touches no item, at
//     most about 10 bytes of heap per item for the editor's line texts;
//   - filling it from the end in chunks of 4096 texts (LM_INSERTMULTITEMS)
//     and LM_SETITEMHANDLE per item: at most 110 ns per item;
//   - reading every text back in order, as Save does: at most 80 ns per
//     item; every handle, as New and Open do: at most 30 ns per item;
//   - 100,000 lines across a 434 x 286 pane drawn through GpiMove/GpiLine
//     into the backing image in at most 50 ms; 1,000,000 lines fast enough
//     that the preview's whole repaint of them takes at most 100 ms. Each is
//     printed beside the same lines drawn plainly, pixel by pixel, and the
//     same counts of lines edge to edge and of short lines beside them.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "draw/line_raster.h"
#include "platform/image_ps.h"
#include "platform/pmwin.h"
#include "platform/resources.h"
#include "platform/testing/windows.h"

namespace {

constexpr USHORT kDialog = 900;
constexpr USHORT kList = 901;
constexpr int kMaxItems = 1000000;
constexpr std::size_t kTextSize = 49;

// What the editor attaches to each item: a 16-byte record, allocated one
// after another as the list is filled.
struct Record {
  void* first;
  void* second;
};

struct Layer {
  HAB hab;
  HMQ hmq;
  HWND dialog;
  HWND list;
  std::string texts;  // kMaxItems line texts of kTextSize bytes, each followed by a zero
  std::vector<std::unique_ptr<Record>> records;
};

// One shown dialog holding one list box, the editor's line texts with
// coordinates from -999 to 999, and a record for each.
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
    l->list = WinWindowFromID(l->dialog, kList);
    std::mt19937 random(1);
    std::uniform_int_distribution<int> c(-999, 999);
    l->texts.resize(kMaxItems * (kTextSize + 1));
    for (int i = 0; i < kMaxItems; ++i) {
      std::snprintf(&l->texts[static_cast<std::size_t>(i) * (kTextSize + 1)], kTextSize + 1,
                    "( %+4.4d, %+4.4d, %+4.4d ) - ( %+4.4d, %+4.4d, %+4.4d )", c(random), c(random), c(random),
                    c(random), c(random), c(random));
    }
    l->records.reserve(kMaxItems);
    for (int i = 0; i < kMaxItems; ++i) l->records.push_back(std::make_unique<Record>());
    QCoreApplication::processEvents();
    return l;
  }();
  return *instance;
}

const char* textOf(const Layer& l, LONG i) { return &l.texts[static_cast<std::size_t>(i) * (kTextSize + 1)]; }

LONG itemCount(const Layer& l) { return LONGFROMMR(WinSendMsg(l.list, LM_QUERYITEMCOUNT, nullptr, nullptr)); }

// Fills the list from the end with `items` texts and their records, as the
// editor's start-up does.
void fill(Layer& l, LONG items) {
  for (LONG i = 0; i < items; ++i) {
    const LONG index = LONGFROMMR(WinSendMsg(l.list, LM_INSERTITEM, MPFROMLONG(LIT_END), MPFROMP(textOf(l, i))));
    WinSendMsg(l.list, LM_SETITEMHANDLE, MPFROMLONG(index), MPFROMP(l.records[static_cast<std::size_t>(i)].get()));
  }
}

// Brings the list to `items` items, unless it has them already.
void refill(Layer& l, LONG items) {
  if (itemCount(l) == items) return;
  WinSendMsg(l.list, LM_DELETEALL, nullptr, nullptr);
  fill(l, items);
}

// Handles what a change queued: the list's scroll bar and the repaint of
// its rows, as the screen shows the change.
void repaint() { QCoreApplication::processEvents(); }

std::size_t heapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

double nsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

void BM_ListFill(benchmark::State& state) {
  Layer& l = layer();
  const auto items = static_cast<LONG>(state.range(0));
  double bytesPerItem = 0;
  // The fastest of the runs, of each: the machine is shared, and another
  // program's turn on the processor only ever adds to a run.
  double sendNs = HUGE_VAL;
  double fillNs = HUGE_VAL;
  for (auto _ : state) {
    state.PauseTiming();
    WinSendMsg(l.list, LM_DELETEALL, nullptr, nullptr);
    repaint();
    const std::size_t before = heapInUse();
    state.ResumeTiming();
    const auto filling = std::chrono::steady_clock::now();
    fill(l, items);
    fillNs = std::min(fillNs, nsSince(filling) / items);
    state.PauseTiming();
    bytesPerItem = static_cast<double>(heapInUse() - before) / items;
    // The reference: two sends per item of a message the list answers
    // without touching its items.
    const auto sending = std::chrono::steady_clock::now();
    for (LONG i = 0; i < 2 * items; ++i) benchmark::DoNotOptimize(itemCount(l));
    sendNs = std::min(sendNs, nsSince(sending) / items);
    state.ResumeTiming();
  }
  state.counters["two_bare_sends_ns"] = sendNs;
  state.counters["ns_per_item"] = fillNs;
  state.counters["bytes_per_item"] = bytesPerItem;
  state.SetLabel("goal: well under 200 ns, about 80 ns beside the sends, and about 10 bytes per item");
}
BENCHMARK(BM_ListFill)->Arg(100000)->Arg(kMaxItems)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same fill in chunks of 4096 texts, each chunk inserted at the end
// with one message and then given its records one by one.
void BM_ListBulkFill(benchmark::State& state) {
  Layer& l = layer();
  const auto items = static_cast<LONG>(state.range(0));
  constexpr LONG kChunk = 4096;
  std::vector<const char*> texts(static_cast<std::size_t>(items));
  for (LONG i = 0; i < items; ++i) texts[static_cast<std::size_t>(i)] = textOf(l, i);
  double bytesPerItem = 0;
  double fillNs = HUGE_VAL;
  for (auto _ : state) {
    state.PauseTiming();
    WinSendMsg(l.list, LM_DELETEALL, nullptr, nullptr);
    repaint();
    const std::size_t before = heapInUse();
    state.ResumeTiming();
    const auto filling = std::chrono::steady_clock::now();
    for (LONG from = 0; from < items; from += kChunk) {
      LBOXINFO info{LIT_END, static_cast<ULONG>(std::min(kChunk, items - from)), 0, 0};
      const LONG first = itemCount(l);
      WinSendMsg(l.list, LM_INSERTMULTITEMS, MPFROMP(&info), MPFROMP(&texts[static_cast<std::size_t>(from)]));
      for (LONG i = 0; i < static_cast<LONG>(info.ulItemCount); ++i) {
        WinSendMsg(l.list, LM_SETITEMHANDLE, MPFROMLONG(first + i),
                   MPFROMP(l.records[static_cast<std::size_t>(from + i)].get()));
      }
    }
    fillNs = std::min(fillNs, nsSince(filling) / items);
    state.PauseTiming();
    bytesPerItem = static_cast<double>(heapInUse() - before) / items;
    if (itemCount(l) != items) state.SkipWithError("the list did not get every item");
    state.ResumeTiming();
  }
  state.counters["ns_per_item"] = fillNs;
  state.counters["bytes_per_item"] = bytesPerItem;
  state.SetLabel("goal: at most 110 ns per item");
}
BENCHMARK(BM_ListBulkFill)->Arg(100000)->Arg(kMaxItems)->Unit(benchmark::kMillisecond)->Iterations(5);

// Where a change happens: the top, the middle or the end of the list.
LONG placeOf(LONG where, LONG count) { return where == 0 ? 0 : where == 1 ? count / 2 : count; }
const char* nameOf(LONG where) { return where == 0 ? "top" : where == 1 ? "middle" : "end"; }

// Shows the place of the change on screen, as a user looking at it would
// have it, so that the repaint draws the changed rows.
void showPlace(Layer& l, LONG place) {
  const LONG count = itemCount(l);
  WinSendMsg(l.list, LM_SELECTITEM, MPFROMLONG(std::min(place, count - 1)), MPFROMLONG(TRUE));
  WinSendMsg(l.list, LM_SELECTITEM, MPFROMLONG(LIT_NONE), MPFROMLONG(FALSE));
  repaint();
}

const char* kNewText = "( +0001, +0002, +0003 ) - ( +0004, +0005, +0006 )";

void BM_ListInsertWithRepaint(benchmark::State& state) {
  Layer& l = layer();
  refill(l, static_cast<LONG>(state.range(0)));
  const LONG place = placeOf(static_cast<LONG>(state.range(1)), itemCount(l));
  showPlace(l, place);
  for (auto _ : state) {
    WinSendMsg(l.list, LM_INSERTITEM, MPFROMLONG(place), MPFROMP(kNewText));
    repaint();
    state.PauseTiming();
    WinSendMsg(l.list, LM_DELETEITEM, MPFROMLONG(place), nullptr);
    repaint();
    state.ResumeTiming();
  }
  state.SetLabel(std::string(nameOf(static_cast<LONG>(state.range(1)))) + "; goal: well under 1 ms");
}

void BM_ListDeleteWithRepaint(benchmark::State& state) {
  Layer& l = layer();
  refill(l, static_cast<LONG>(state.range(0)));
  const LONG place = placeOf(static_cast<LONG>(state.range(1)), itemCount(l) - 1);
  showPlace(l, place);
  for (auto _ : state) {
    state.PauseTiming();
    WinSendMsg(l.list, LM_INSERTITEM, MPFROMLONG(place), MPFROMP(kNewText));
    repaint();
    state.ResumeTiming();
    WinSendMsg(l.list, LM_DELETEITEM, MPFROMLONG(place), nullptr);
    repaint();
  }
  state.SetLabel(std::string(nameOf(static_cast<LONG>(state.range(1)))) + "; goal: well under 1 ms");
}

// Items, then the place: 0 top, 1 middle, 2 end.
void places(benchmark::internal::Benchmark* b) {
  for (int items : {100000, kMaxItems}) {
    for (int where : {0, 1, 2}) b->Args({items, where});
  }
}
BENCHMARK(BM_ListInsertWithRepaint)->Apply(places)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListDeleteWithRepaint)->Apply(places)->Unit(benchmark::kMicrosecond);

// Every text read in order into a 256-byte buffer, as Save reads them.
void BM_ListReadAllTexts(benchmark::State& state) {
  Layer& l = layer();
  const auto items = static_cast<LONG>(state.range(0));
  refill(l, items);
  char buffer[256] = {};
  double readNs = HUGE_VAL;
  for (auto _ : state) {
    const auto reading = std::chrono::steady_clock::now();
    for (LONG i = 0; i < items; ++i) {
      WinSendMsg(l.list, LM_QUERYITEMTEXT, MPFROMITEMANDSIZE(i, sizeof buffer), MPFROMP(buffer));
    }
    readNs = std::min(readNs, nsSince(reading) / items);
    benchmark::DoNotOptimize(buffer);
  }
  state.counters["ns_per_item"] = readNs;
  state.SetLabel("goal: at most 80 ns per item");
}
BENCHMARK(BM_ListReadAllTexts)->Arg(100000)->Arg(kMaxItems)->Unit(benchmark::kMillisecond);

// Every handle read in order, as New and Open do to free the records.
void BM_ListReadAllHandles(benchmark::State& state) {
  Layer& l = layer();
  const auto items = static_cast<LONG>(state.range(0));
  refill(l, items);
  double readNs = HUGE_VAL;
  for (auto _ : state) {
    const auto reading = std::chrono::steady_clock::now();
    bool same = true;
    for (LONG i = 0; i < items; ++i) {
      same &= WinSendMsg(l.list, LM_QUERYITEMHANDLE, MPFROMLONG(i), nullptr) ==
              l.records[static_cast<std::size_t>(i)].get();
    }
    readNs = std::min(readNs, nsSince(reading) / items);
    if (!same) state.SkipWithError("a handle came back changed");
  }
  state.counters["ns_per_item"] = readNs;
  state.SetLabel("goal: at most 30 ns per item");
}
BENCHMARK(BM_ListReadAllHandles)->Arg(100000)->Arg(kMaxItems)->Unit(benchmark::kMillisecond);

using Lines = std::vector<std::pair<POINTL, POINTL>>;

// Draws the lines in white, each as a move and a line, as the preview does.
void drawWhite(ImagePresentationSpace& ps, const Lines& lines) {
  GpiSetColor(&ps, CLR_WHITE);
  for (const auto& [from, to] : lines) {
    GpiMove(&ps, &from);
    GpiLine(&ps, &to);
  }
}

// The same in batches of 16,384 lines, as the preview draws a large
// object: each batch is drawn on both cores.
void drawWhiteInBatches(ImagePresentationSpace& ps, const Lines& lines) {
  constexpr std::size_t kBatch = 16384;
  std::vector<POINTL> points;
  GpiSetColor(&ps, CLR_WHITE);
  for (std::size_t first = 0; first < lines.size(); first += kBatch) {
    points.clear();
    for (std::size_t i = first; i < std::min(first + kBatch, lines.size()); ++i) {
      points.push_back(lines[i].first);
      points.push_back(lines[i].second);
    }
    GpiPolyLineDisjoint(&ps, static_cast<LONG>(points.size()), points.data());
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
void paintLines(benchmark::State& state, const Lines& lines,
                void (*draw)(ImagePresentationSpace&, const Lines&) = drawWhite) {
  QImage image(434, 286, QImage::Format_RGB32);
  const RECTL all{0, 0, 434, 286};
  for (auto _ : state) {
    ImagePresentationSpace ps(&image);
    WinFillRect(&ps, &all, CLR_BLACK);
    draw(ps, lines);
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

void BM_PaintLinesInPaneInBatches(benchmark::State& state) {
  paintLines(state, linesOf<linesInPane>(state.range(0)), drawWhiteInBatches);
}
BENCHMARK(BM_PaintLinesInPaneInBatches)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaintEdgeToEdgeLines(benchmark::State& state) { paintLines(state, linesOf<edgeToEdgeLines>(state.range(0))); }
BENCHMARK(BM_PaintEdgeToEdgeLines)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaintShortLines(benchmark::State& state) { paintLines(state, linesOf<shortLines>(state.range(0))); }
BENCHMARK(BM_PaintShortLines)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
