// The screen saver runs for hours on a machine nobody is using, so it must
// cost almost nothing. Goals, with the four examples:
//   one frame at 1920x1080, as each way of drawing makes it     <= 2 ms
//     Segments: advanced, and its lines kept for the X server to draw
//               (a host's window, the root window, the lock screen)
//     Image:    advanced, the last frame's lines painted black and the new
//               ones drawn into the image of the saver's own window
//   the real program at 30 frames a second on a 1920x1080 Xvfb, for 10 s
//   after its start, in the root window (as hosts run it) and full screen
//                                              <= 5% of one core
// The program's share of a core is its user plus system time, read from
// /proc, over the 10 s; the table shows it beside the limit.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/real_program.h"
#include "saver/flight.h"
#include "saver/image_frames.h"
#include "saver/object_files.h"
#include "saver/segment_space.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr float kStep = 1.0f / 30;
constexpr double kFrameLimitMs = 2.0;
constexpr double kCoreLimitPercent = 5.0;

struct Examples {
  std::vector<WireObject*> owned;
  std::vector<const WireObject*> objects;
  Examples() {
    for (const std::string& file : objectFilesIn(EXAMPLES_DIR)) {
      auto* object = new WireObject{};
      std::string reason;
      if (readSaverObject(file, object, &reason)) {
        owned.push_back(object);
        objects.push_back(object);
      } else {
        freeObject(&object);
      }
    }
  }
  ~Examples() {
    for (WireObject*& object : owned) freeObject(&object);
  }
};

void frameCounters(benchmark::State& state) {
  state.counters["limit_ms"] = kFrameLimitMs;
}

void Segments(benchmark::State& state) {
  const Examples examples;
  std::srand(1);
  Flight flight = startFlight(examples.objects, kWidth, kHeight);
  SegmentSpace space(kWidth, kHeight);
  for (auto _ : state) {
    advanceFlight(&flight, kStep);
    space.clear();
    drawFlight(&flight, &space);
    benchmark::DoNotOptimize(space.runs().data());
  }
  endFlight(&flight);
  frameCounters(state);
}

void Image(benchmark::State& state) {
  const Examples examples;
  std::srand(1);
  ImageFrames frames;
  startImageFrames(&frames, examples.objects, kWidth, kHeight);
  for (auto _ : state) benchmark::DoNotOptimize(advanceImageFrames(&frames, kStep));
  endImageFrames(&frames);
  frameCounters(state);
}

// The process's user plus system time so far, in seconds.
double cpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Fields after the command name, which is in parentheses and may hold
  // spaces: utime and stime are the 14th and 15th fields.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int number = 3; fields >> field; ++number) {
    if (number == 14) utime = std::stoull(field);
    if (number == 15) {
      stime = std::stoull(field);
      break;
    }
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void Program(benchmark::State& state, const std::string& where) {
  char folderTemplate[] = "/tmp/saver-bench-XXXXXX";
  const std::string folder = mkdtemp(folderTemplate);
  const XServer x(folder, std::to_string(kWidth) + "x" + std::to_string(kHeight));
  if (x.display().empty()) {
    state.SkipWithError("needs Xvfb");
    return;
  }
  std::vector<std::string> args{where, "--fps", "30"};
  for (const std::string& file : objectFilesIn(EXAMPLES_DIR)) args.push_back(file);
  const std::vector<std::string> env =
      programEnvironment({"DISPLAY=" + x.display(), "QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=" + folder});
  for (auto _ : state) {
    const pid_t saver = spawn(SAVER_PATH, args, folder, env, folder + "/saver.log", -1);
    // From its start: the set-up is part of what a run costs.
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const double seconds = cpuSeconds(saver);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool running = waitpid(saver, nullptr, WNOHANG) == 0;
    kill(saver, SIGTERM);
    waitpid(saver, nullptr, 0);
    if (!running) {
      state.SkipWithError(("praxolin-saver ended early; see " + folder + "/saver.log").c_str());
      return;
    }
    state.SetIterationTime(elapsed);
    state.counters["core_percent"] = 100 * seconds / elapsed;
    state.counters["limit_percent"] = kCoreLimitPercent;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(Segments)->Unit(benchmark::kMillisecond);
BENCHMARK(Image)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Program, Root, std::string("--root"))->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Program, FullScreen, std::string("--fullscreen"))
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
