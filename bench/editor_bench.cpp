// The editor with a 100,000-line object, measured through its real paths:
//   start-up with the object on the command line, to the window shown  <= 300 ms
//   a full repaint of the preview (axes, object, selection, edit line)   <=  50 ms
//   Add, Delete and Edit, each with the list's repaint                   <=  10 ms
//   Undo and Redo of a Delete in the middle, each with the list's repaint <=  10 ms
//   Save of the object                                                   <= 200 ms
//   Open of it, to the list filled and the preview painted               <= 300 ms
// The editor runs on the main thread under Qt's offscreen platform; the
// benchmarks run on a driver thread and time each operation on the editor's
// thread.
#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/editids.h"
#include "editor/tests/editor_session.h"
#include "model/object_file.h"
#include "platform/testing/windows.h"

namespace {

constexpr int kLines = 100000;
using Clock = std::chrono::steady_clock;

Driver* driver;
std::string objectPath;
std::string savePath;

double secondsOn(Driver& d, const std::function<void()>& work) {
  double seconds = 0;
  d.gui([&] {
    const auto start = Clock::now();
    work();
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
  });
  return seconds;
}

void send(USHORT command) {
  WinSendMsg(editorState->dialogWindow, WM_COMMAND, MPFROMSHORT(static_cast<SHORT>(command)),
             MPFROM2SHORT(CMDSRC_MENU, FALSE));
}

// Paints the list box now, as the screen would show the change.
void repaintList() {
  const HWND list = WinWindowFromID(editorState->dialogWindow, IDC_LINELIST);
  if (QWidget* widget = pmtest::widgetOf(list)) widget->repaint();
}

void paintPreview() { WinSendMsg(editorState->previewWindow, WM_PAINT, nullptr, nullptr); }

void BM_PreviewRepaint(benchmark::State& state) {
  driver->selectItem(kLines / 2);
  for (auto _ : state) state.SetIterationTime(secondsOn(*driver, paintPreview));
}
BENCHMARK(BM_PreviewRepaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_AddThenDelete(benchmark::State& state) {
  double add = 0, remove = 0;
  for (auto _ : state) {
    add += secondsOn(*driver, [] {
      send(IDC_ADD);
      repaintList();
    });
    remove += secondsOn(*driver, [] {
      send(IDC_DELETE);
      repaintList();
    });
    state.SetIterationTime(add + remove);
    add = remove = 0;
  }
}
BENCHMARK(BM_AddThenDelete)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Add(benchmark::State& state) {
  for (auto _ : state) {
    state.SetIterationTime(secondsOn(*driver, [] {
      send(IDC_ADD);
      repaintList();
    }));
    driver->gui([] { send(IDC_DELETE); });
  }
}
BENCHMARK(BM_Add)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Delete(benchmark::State& state) {
  for (auto _ : state) {
    driver->gui([] { send(IDC_ADD); });
    state.SetIterationTime(secondsOn(*driver, [] {
      send(IDC_DELETE);
      repaintList();
    }));
  }
}
BENCHMARK(BM_Delete)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Edit(benchmark::State& state) {
  for (auto _ : state) {
    driver->selectItem(0);
    state.SetIterationTime(secondsOn(*driver, [] {
      send(IDC_EDIT);
      repaintList();
    }));
    driver->gui([] { send(IDC_ADD); });
  }
}
BENCHMARK(BM_Edit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Undo puts back a line deleted from the middle of the list, which is where
// inserting an item moves the most.
void BM_Undo(benchmark::State& state) {
  for (auto _ : state) {
    driver->selectItem(kLines / 2);
    driver->gui([] { send(IDC_DELETE); });
    state.SetIterationTime(secondsOn(*driver, [] {
      send(IDM_UNDO);
      repaintList();
    }));
  }
}
BENCHMARK(BM_Undo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Redo(benchmark::State& state) {
  for (auto _ : state) {
    driver->selectItem(kLines / 2);
    driver->gui([] {
      send(IDC_DELETE);
      send(IDM_UNDO);
    });
    state.SetIterationTime(secondsOn(*driver, [] {
      send(IDM_REDO);
      repaintList();
    }));
    driver->gui([] { send(IDM_UNDO); });
  }
}
BENCHMARK(BM_Redo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Save(benchmark::State& state) {
  driver->gui([] {
    std::snprintf(editorState->fileName, sizeof editorState->fileName, "%s", savePath.c_str());
  });
  for (auto _ : state) state.SetIterationTime(secondsOn(*driver, [] { send(IDM_SAVE); }));
}
BENCHMARK(BM_Save)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Open(benchmark::State& state) {
  for (auto _ : state)
    state.SetIterationTime(secondsOn(*driver, [] {
      send(IDM_OPEN);
      paintPreview();
    }));
}
BENCHMARK(BM_Open)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void writeBigObject(const std::string& path) {
  WireObject object{};
  for (int i = 0; i < kLines; ++i) {
    const LineRecord line{i % 1999 - 999, (i * 7) % 1999 - 999, (i * 13) % 1999 - 999,
                          (i * 17) % 1999 - 999, (i * 19) % 1999 - 999, (i * 23) % 1999 - 999};
    appendLine(&object, &line);
  }
  writeObjectFile(path.c_str(), &object);
  freeLines(&object);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  EditorSession session;
  objectPath = session.folder.file("big.lnz");
  savePath = session.folder.file("saved.lnz");
  writeBigObject(objectPath);
  for (int i = 0; i < 10; ++i) session.desktop.fileAnswers.push_back({objectPath, DID_OK});

  double startUp = 0;
  session.run({objectPath}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    startUp = d.secondsToShown();
    driver = &d;
    benchmark::RunSpecifiedBenchmarks();
    d.quit();
  });
  std::printf("start-up with %d lines, program entry to window shown: %.1f ms (goal 300 ms)\n", kLines,
              startUp * 1e3);
  benchmark::Shutdown();
  return 0;
}
