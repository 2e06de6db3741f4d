// The editor with large objects, measured through its real paths, at
// 100,000 and at 1,000,000 lines. Goals:
//   start-up of the program with the object on the command line, from exec
//   to the window shown with the list filled and the preview painted
//                                                 <= 4 x readObjectFile of the file
//   the program's peak resident memory           <= 3 x the file's size, less 5%
//                                                    (1,000,000 lines)
//   Add, Delete and Edit, each with the list's repaint and the recovery
//   copy's write it schedules (the object has unsaved changes throughout)
//                                                 <= 10 ms at 100,000 lines; at 1,000,000
//                                                    <= 5 ms and <= 1.5 x the 100,000 figure
//   the recovery copy's write after an Add, on its own thread, from when it
//   is due to its record replaced              <= 2 x writeObjectFile of the object
//   Undo and Redo of a Delete in the middle       <= 10 ms
//   a full repaint of the preview                 <= 100 ms
//   Save                                          <= 2 x writeObjectFile of the object
//   Open, to the list filled and the preview painted: as start-up
//
// Start-up and peak memory are those of the real program, started as a
// person starts it: the installed executable, exec'd in a process of its
// own, in an X server (Xvfb, started here, when there is one; Qt's
// offscreen platform otherwise, and the table says which). The program
// tells when it is ready on the descriptor PRAXOLIN_READY_FD names; its
// peak is what wait4 reports once it has been ended.
//
// The other figures come from the editor run in a process of this program
// under Qt's offscreen platform: the editor on the main thread, the
// benchmarks on a driver thread, each operation timed on the editor's
// thread. Each size runs in processes of its own; the references (reading
// and writing the same file with the model alone) are measured in this run
// too, in a further process, and the table at the end holds each figure
// beside its goal.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "editor/editids.h"
#include "editor/recovery.h"
#include "editor/recovery_folder.h"
#include "editor/tests/editor_session.h"
#include "model/object_file.h"
#include "platform/testing/windows.h"
#include "bench/support/real_program.h"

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
  // The writer starts a write one interval after the change it is for;
  // the write is over once the record names the new copy. The record is
  // read in a loop from here, a file of a few hundred bytes.
  add("RecoveryWrite", 5, [](benchmark::State& state, const std::string& name) {
    const std::string record = recoveryFolder() + "/" + recoveryPrefix(getpid(), processStart(getpid())) + "record";
    auto read = [&] {
      std::ifstream file(record);
      return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    };
    // Whatever the benchmarks before left to write is written first.
    for (std::string last = read();;) {
      std::this_thread::sleep_for(kRecoveryInterval + std::chrono::milliseconds(500));
      const std::string now = read();
      if (now == last) break;
      last = now;
    }
    double total = 0;
    for (auto _ : state) {
      const std::string before = read();
      Clock::time_point changed;
      driver->gui([&] {
        send(IDC_ADD);
        changed = Clock::now();
      });
      while (read() == before) std::this_thread::sleep_for(std::chrono::microseconds(200));
      const double seconds = std::chrono::duration<double>(Clock::now() - (changed + kRecoveryInterval)).count();
      state.SetIterationTime(seconds);
      total += seconds;
      // The next write is due one interval after the next Add, not sooner.
      std::this_thread::sleep_for(kRecoveryInterval);
    }
    if (state.iterations() > 0) (*figures)[name] = total * 1e3 / static_cast<double>(state.iterations());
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
    driver = &d;
    registerEditorBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    d.quit();
  });
  return measured;
}

// ---- The real program, in a process of its own ----

// One start of the program with the object: milliseconds from the fork
// that execs it to its ready line, and its peak resident memory in MiB;
// both 0 when it never got ready.
struct ProgramStart {
  double milliseconds = 0;
  double peakMiB = 0;
};

ProgramStart startProgram(const std::string& objectPath, const std::string& folder, const XServer& x) {
  int channel[2];
  if (pipe2(channel, O_CLOEXEC) != 0) return {};
  std::vector<std::string> settings{"XDG_CONFIG_HOME=" + folder + "/config",
                                    "PRAXOLIN_READY_FD=" + std::to_string(channel[1])};
  settings.push_back(x.display().empty() ? "QT_QPA_PLATFORM=offscreen" : "DISPLAY=" + x.display());
  const std::vector<std::string> env = programEnvironment(settings);
  const std::string log = folder + "/praxolin.log";
  const auto start = Clock::now();
  const pid_t child = spawn(PRAXOLIN_PATH, {objectPath}, folder, env, log, channel[1]);
  close(channel[1]);
  const std::string line = lineWithin(channel[0], 120);
  const double milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  close(channel[0]);
  kill(child, SIGTERM);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  if (line != "ready") {
    std::fprintf(stderr, "praxolin did not signal that it was ready; its output is in %s\n", log.c_str());
    return {};
  }
  return {milliseconds, static_cast<double>(usage.ru_maxrss) / 1024.0};
}

// Starts the program `runs` times: the median start-up and the largest
// peak.
Figures runProgram(const std::string& objectPath, const std::string& folder, const XServer& x, int runs) {
  std::vector<double> times;
  double peak = 0;
  for (int i = 0; i < runs; ++i) {
    const ProgramStart started = startProgram(objectPath, folder, x);
    if (started.milliseconds == 0) return {};
    times.push_back(started.milliseconds);
    peak = std::max(peak, started.peakMiB);
  }
  std::sort(times.begin(), times.end());
  return {{"start-up", times[times.size() / 2]}, {"peak memory", peak}};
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

// The goals hold at 1,000,000 lines; at 100,000 the figures are printed as
// the base of the 1.5 x goals, and only Add, Delete, Edit, Undo and Redo
// have a goal of their own (10 ms).
void printSummary(const std::map<int, Figures>& editor, const std::map<int, Figures>& references,
                  const std::map<int, double>& fileMiB, const std::string& platform) {
  std::printf("\nstart-up and peak memory: the praxolin program under %s\n", platform.c_str());
  std::printf("%-16s %8s %15s %14s  %s\n", "", "lines", "measured", "limit", "goal");
  bool allMet = true;
  auto unitOf = [](const std::string& name) { return name == "peak memory" ? "MiB" : "ms"; };
  auto report = [&](const std::string& name, int size, double value, double limit, const std::string& goal) {
    const bool met = value <= limit;
    allMet = allMet && met;
    std::printf("%-16s %8d %11.2f %-3s %10.2f %-3s %s%s\n", name.c_str(), size, value, unitOf(name), limit,
                unitOf(name), goal.c_str(), met ? "" : "  NOT MET");
  };
  auto show = [&](const std::string& name, int size, double value, const std::string& note) {
    std::printf("%-16s %8d %11.2f %-3s %s\n", name.c_str(), size, value, unitOf(name), note.c_str());
  };
  for (int size : kSizes) {
    const auto e = editor.find(size);
    const auto r = references.find(size);
    if (e == editor.end() || r == references.end()) continue;
    const Figures& f = e->second;
    const double read = r->second.at("readObjectFile"), write = r->second.at("writeObjectFile");
    const bool goals = size == 1000000;
    show("readObjectFile", size, read, "(reference)");
    show("writeObjectFile", size, write, "(reference)");
    auto row = [&](const std::string& name, double limit, const std::string& goal) {
      if (!f.count(name)) {
        // A goal whose figure could not be measured is not met.
        if (goals) {
          allMet = false;
          std::printf("%-16s %8d %15s %10.2f %-3s %s  NOT MET\n", name.c_str(), size, "not measured", limit,
                      unitOf(name), goal.c_str());
        }
        return;
      }
      if (goals)
        report(name, size, f.at(name), limit, goal);
      else
        show(name, size, f.at(name), "");
    };
    row("start-up", 4 * read, "4 x readObjectFile");
    row("Open", 4 * read, "4 x readObjectFile");
    row("peak memory", 0.95 * 3 * fileMiB.at(size), "3 x the file's size, less 5%");
    for (const char* op : {"Add", "Delete", "Edit"}) {
      if (!f.count(op)) continue;
      if (!goals) {
        report(op, size, f.at(op), 10, "10 ms");
        continue;
      }
      const auto small = editor.find(100000);
      const bool based = small != editor.end() && small->second.count(op);
      report(op, size, f.at(op), based ? std::min(5.0, 1.5 * small->second.at(op)) : 5.0,
             based ? "5 ms and 1.5 x the figure at 100,000 lines" : "5 ms");
    }
    for (const char* op : {"Undo", "Redo"})
      if (f.count(op)) report(op, size, f.at(op), 10, "10 ms");
    row("PreviewRepaint", 100, "100 ms");
    row("Save", 2 * write, "2 x writeObjectFile");
    row("RecoveryWrite", 2 * write, "2 x writeObjectFile, off the main thread");
  }
  std::printf("%s\n", allMet ? "every goal met" : "some goals NOT MET");
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  ScratchFolder folder;
  // The program's folder holds the reference axes, as build/run does.
  std::filesystem::copy_file(std::string(SOURCE_DIR) + "/data/praxolin.dat", folder.file("praxolin.dat"));
  const XServer x(folder.path(), "1280x1024");
  std::printf("the praxolin program runs under %s\n", x.description().c_str());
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
    editor[size] = runProgram(path, folder.path(), x, 3);
    editor[size].merge(inChild([&] { return runEditor(path, size); }));
    references[size] = inChild([&] { return runReferences(path, folder.path()); });
  }
  printSummary(editor, references, fileMiB, x.description());
  benchmark::Shutdown();
  return 0;
}
