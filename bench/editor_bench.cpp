// The editor with large objects, measured through its real paths, at
// 100,000 and at 1,000,000 lines. Goals:
//   start-up with the object on the command line, to the window shown with
//   the list filled and the preview painted       <= 4 x readObjectFile of the file
//   peak resident memory once started up         <= 3 x the file's size (1,000,000 lines)
//   Add, Delete and Edit, each with the list's repaint
//                                                 <= 10 ms at 100,000 lines; at 1,000,000
//                                                    <= 5 ms and <= 1.5 x the 100,000 figure
//   Undo and Redo of a Delete in the middle       <= 10 ms
//   a full repaint of the preview                 <= 100 ms
//   Save                                          <= 2 x writeObjectFile of the object
//   Open, to the list filled and the preview painted: as start-up
//
// Each size runs in a process of its own, so that its peak memory is its own
// and the editor starts as it does for a person; the references (reading and
// writing the same file with the model alone) are measured in this run too,
// in a further process, and the table at the end holds each figure beside its
// goal. Within an editor process the editor runs on the main thread under
// Qt's offscreen platform, and the benchmarks run on a driver thread and time
// each operation on the editor's thread.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "editor/editids.h"
#include "editor/tests/editor_session.h"
#include "model/object_file.h"
#include "platform/testing/windows.h"

namespace {

constexpr int kSizes[] = {100000, 1000000};
using Clock = std::chrono::steady_clock;
using Figures = std::map<std::string, double>;  // milliseconds, or MiB for "peak memory"

// ---- In an editor process ----

Driver* driver;
LONG lines;
std::string savePath;
Figures* figures;

double secondsOn(const std::function<void()>& work) {
  double seconds = 0;
  driver->gui([&] {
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

// Times `work` on the editor's thread in every iteration, after `before`
// and followed by `after`, neither of them timed; the mean goes to the
// figures under `name`.
void timed(benchmark::State& state, const std::string& name, const std::function<void()>& before,
           const std::function<void()>& work, const std::function<void()>& after) {
  double total = 0;
  for (auto _ : state) {
    if (before) before();
    const double seconds = secondsOn(work);
    state.SetIterationTime(seconds);
    total += seconds;
    if (after) after();
  }
  if (state.iterations() > 0) (*figures)[name] = total * 1e3 / static_cast<double>(state.iterations());
}

void registerEditorBenchmarks() {
  const std::string size = "/" + std::to_string(lines);
  auto add = [&](const std::string& name, int iterations, auto body) {
    benchmark::RegisterBenchmark((name + size).c_str(), [name, body](benchmark::State& state) { body(state, name); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(iterations);
  };
  add("PreviewRepaint", 10, [](benchmark::State& state, const std::string& name) {
    driver->selectItem(lines / 2);
    timed(state, name, nullptr, paintPreview, nullptr);
  });
  add("Add", 20, [](benchmark::State& state, const std::string& name) {
    timed(
        state, name, nullptr,
        [] {
          send(IDC_ADD);
          repaintList();
        },
        [] { driver->gui([] { send(IDC_DELETE); }); });
  });
  add("Delete", 20, [](benchmark::State& state, const std::string& name) {
    timed(
        state, name, [] { driver->gui([] { send(IDC_ADD); }); },
        [] {
          send(IDC_DELETE);
          repaintList();
        },
        nullptr);
  });
  add("Edit", 20, [](benchmark::State& state, const std::string& name) {
    timed(
        state, name, [] { driver->selectItem(0); },
        [] {
          send(IDC_EDIT);
          repaintList();
        },
        [] { driver->gui([] { send(IDC_ADD); }); });
  });
  // Undo puts back a line deleted from the middle of the list, which is
  // where inserting an item could move the most.
  add("Undo", 20, [](benchmark::State& state, const std::string& name) {
    timed(
        state, name,
        [] {
          driver->selectItem(lines / 2);
          driver->gui([] { send(IDC_DELETE); });
        },
        [] {
          send(IDM_UNDO);
          repaintList();
        },
        nullptr);
  });
  add("Redo", 20, [](benchmark::State& state, const std::string& name) {
    timed(
        state, name,
        [] {
          driver->selectItem(lines / 2);
          driver->gui([] {
            send(IDC_DELETE);
            send(IDM_UNDO);
          });
        },
        [] {
          send(IDM_REDO);
          repaintList();
        },
        [] { driver->gui([] { send(IDM_UNDO); }); });
  });
  add("Save", 5, [](benchmark::State& state, const std::string& name) {
    driver->gui([] { std::snprintf(editorState->fileName, sizeof editorState->fileName, "%s", savePath.c_str()); });
    timed(
        state, name, nullptr, [] { send(IDM_SAVE); }, nullptr);
  });
  add("Open", 5, [](benchmark::State& state, const std::string& name) {
    timed(
        state, name, nullptr,
        [] {
          send(IDM_OPEN);
          paintPreview();
        },
        nullptr);
  });
}

// The process's peak resident memory so far, in MiB.
double peakResidentMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  return 0;
}

// Runs the editor on the object and the benchmarks against it; returns the
// figures measured.
Figures runEditor(const std::string& objectPath, LONG objectLines) {
  Figures measured;
  figures = &measured;
  lines = objectLines;
  EditorSession session;
  savePath = session.folder.file("saved.lnz");
  for (int i = 0; i < 10; ++i) session.desktop.fileAnswers.push_back({objectPath, DID_OK});
  session.run({objectPath}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    // waitUntilShown has let the loop paint what the window shows.
    measured["start-up"] = d.secondsSinceStart() * 1e3;
    measured["peak memory"] = peakResidentMiB();
    driver = &d;
    registerEditorBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    d.quit();
  });
  return measured;
}

// ---- The references, in a process of their own ----

double millisecondsOf(const std::function<void()>& work, int times) {
  const auto start = Clock::now();
  for (int i = 0; i < times; ++i) work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / times;
}

Figures runReferences(const std::string& objectPath, const std::string& folder) {
  Figures measured;
  WireObject object{};
  measured["readObjectFile"] = millisecondsOf([&] { readObjectFile(objectPath.c_str(), &object, true, true); }, 5);
  const std::string copy = folder + "/written.lnz";
  measured["writeObjectFile"] = millisecondsOf([&] { writeObjectFile(copy.c_str(), &object); }, 5);
  freeLines(&object);
  return measured;
}

// ---- The driving process ----

// Lines of every direction and length across the whole coordinate range,
// each its own: an object whose lines repeat would flatter any step that
// could skip repeats.
void writeObject(const std::string& path, int count) {
  WireObject object{};
  std::mt19937 random(20261216);
  std::uniform_int_distribution<std::int32_t> coordinate(-999, 999);
  for (int i = 0; i < count; ++i) {
    const LineRecord line{coordinate(random), coordinate(random), coordinate(random),
                          coordinate(random), coordinate(random), coordinate(random)};
    appendLine(&object, &line);
  }
  writeObjectFile(path.c_str(), &object);
  freeLines(&object);
}

// Runs `work` in a child process and returns the figures it sent back.
Figures inChild(const std::function<Figures()>& work) {
  int channel[2];
  if (pipe(channel) != 0) return {};
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    std::string text;
    for (const auto& [name, value] : work()) text += name + "=" + std::to_string(value) + "\n";
    if (write(channel[1], text.data(), text.size()) < 0) std::perror("write");
    std::fflush(stdout);
    _exit(0);
  }
  close(channel[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(got));
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  Figures figures;
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = text.substr(at, end - at);
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) figures[line.substr(0, equals)] = std::strtod(line.c_str() + equals + 1, nullptr);
  }
  return figures;
}

void printSummary(const std::map<int, Figures>& editor, const std::map<int, Figures>& references,
                  const std::map<int, double>& fileMiB) {
  std::printf("\n%-16s %8s %15s %14s  %s\n", "", "lines", "measured", "limit", "goal");
  bool allMet = true;
  auto report = [&](const char* name, int size, double value, double limit, const std::string& goal) {
    const bool met = value <= limit;
    allMet = allMet && met;
    const char* unit = std::string(name) == "peak memory" ? "MiB" : "ms";
    std::printf("%-16s %8d %11.2f %-3s %10.2f %-3s %s%s\n", name, size, value, unit, limit, unit, goal.c_str(),
                met ? "" : "  NOT MET");
  };
  for (int size : kSizes) {
    const auto e = editor.find(size);
    const auto r = references.find(size);
    if (e == editor.end() || r == references.end()) continue;
    const Figures& f = e->second;
    const Figures& ref = r->second;
    auto have = [&](const char* name) { return f.count(name) != 0; };
    const double read = ref.at("readObjectFile"), write = ref.at("writeObjectFile");
    std::printf("%-16s %8d %11.2f ms   (reference)\n", "readObjectFile", size, read);
    std::printf("%-16s %8d %11.2f ms   (reference)\n", "writeObjectFile", size, write);
    if (have("start-up")) report("start-up", size, f.at("start-up"), 4 * read, "4 x readObjectFile");
    if (have("Open")) report("Open", size, f.at("Open"), 4 * read, "4 x readObjectFile");
    if (have("peak memory")) {
      if (size == 1000000)
        report("peak memory", size, f.at("peak memory"), 3 * fileMiB.at(size), "3 x the file's size");
      else
        std::printf("%-16s %8d %11.2f MiB  (the file: %.1f MiB)\n", "peak memory", size, f.at("peak memory"),
                    fileMiB.at(size));
    }
    for (const char* op : {"Add", "Delete", "Edit"}) {
      if (!have(op)) continue;
      if (size == 1000000) {
        const auto small = editor.find(100000);
        const double atSmall = small != editor.end() && small->second.count(op) ? small->second.at(op) : 5.0;
        const double limit = std::min(5.0, 1.5 * atSmall);
        report(op, size, f.at(op), limit, "5 ms and 1.5 x the figure at 100,000 lines");
      } else {
        report(op, size, f.at(op), 10, "10 ms");
      }
    }
    for (const char* op : {"Undo", "Redo"})
      if (have(op)) report(op, size, f.at(op), 10, "10 ms");
    if (have("PreviewRepaint")) report("PreviewRepaint", size, f.at("PreviewRepaint"), 100, "100 ms");
    if (have("Save")) report("Save", size, f.at("Save"), 2 * write, "2 x writeObjectFile");
  }
  std::printf("%s\n", allMet ? "every goal met" : "some goals NOT MET");
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  ScratchFolder folder;
  std::map<int, Figures> editor, references;
  std::map<int, double> fileMiB;
  for (int size : kSizes) {
    const std::string path = folder.file("object-" + std::to_string(size) + ".lnz");
    // Written by a child, so that no process measured here ever held the
    // object the file was made from.
    inChild([&] {
      writeObject(path, size);
      return Figures{};
    });
    fileMiB[size] =
        static_cast<double>(std::ifstream(path, std::ios::binary | std::ios::ate).tellg()) / (1024.0 * 1024.0);
    editor[size] = inChild([&] { return runEditor(path, size); });
    references[size] = inChild([&] { return runReferences(path, folder.path()); });
  }
  printSummary(editor, references, fileMiB);
  benchmark::Shutdown();
  return 0;
}
