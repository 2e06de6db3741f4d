// Speed of the model on large objects, each against the bare system call it
// is built on, measured in the same run:
//   readObjectFile of 1M records   at most 20 x a bare read() of the file
//   writeObjectFile of 1M records  at most 10 x a bare write() of the bytes
//   the paint chain over 1M lines  at least 50 million lines per second
//                                  (four passes, and the preview's one pass,
//                                  beside the floor of merely reading the lists)
// Files live in /dev/shm when it exists, so both sides run from the page
// cache and the save's flush to disk costs nothing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "model/object_file.h"
#include "model/view_transform.h"

namespace {

constexpr int kRecords = 1000000;

std::string scratchPath(const char* name) {
  const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return std::string(folder) + "/" + name + "-" + std::to_string(getpid());
}

void fillObject(WireObject* object) {
  for (int i = 0; i < kRecords; ++i) {
    const LineRecord r{i % 1999 - 999, (i * 7) % 1999 - 999, (i * 13) % 1999 - 999,
                       (i * 17) % 1999 - 999, (i * 19) % 1999 - 999, (i * 23) % 1999 - 999};
    appendLine(object, &r);
  }
}

using Clock = std::chrono::steady_clock;

// Mean seconds of `repeat` runs of `work`.
template <typename Work>
double meanSeconds(int repeat, Work work) {
  const auto start = Clock::now();
  for (int i = 0; i < repeat; ++i) work();
  return std::chrono::duration<double>(Clock::now() - start).count() / repeat;
}

void bareRead(const std::string& path, std::vector<char>& buffer) {
  int fd = open(path.c_str(), O_RDONLY);
  ssize_t got = read(fd, buffer.data(), buffer.size());
  benchmark::DoNotOptimize(got);
  close(fd);
}

void bareWrite(const std::string& path, const std::vector<char>& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ssize_t written = write(fd, bytes.data(), bytes.size());
  benchmark::DoNotOptimize(written);
  close(fd);
}

void BM_ReadObjectFile(benchmark::State& state) {
  const std::string path = scratchPath("read-bench.lnz");
  WireObject object{};
  fillObject(&object);
  writeObjectFile(path.c_str(), &object);
  freeLines(&object);
  std::vector<char> buffer(OBJECT_HEADER_SIZE + static_cast<std::size_t>(OBJECT_RECORD_SIZE) * kRecords + 1);

  double total = 0;
  for (auto _ : state) {
    // Freeing the previous object is not part of reading this one.
    state.PauseTiming();
    freeLines(&object);
    state.ResumeTiming();
    const auto start = Clock::now();
    readObjectFile(path.c_str(), &object, true, true);
    total += std::chrono::duration<double>(Clock::now() - start).count();
  }
  const double bare = meanSeconds(20, [&] { bareRead(path, buffer); });
  state.counters["lines"] = object.lineCount;
  state.counters["bare_read_ms"] = bare * 1e3;
  state.counters["ratio_to_bare_read"] = total / static_cast<double>(state.iterations()) / bare;
  freeLines(&object);
  unlink(path.c_str());
}
BENCHMARK(BM_ReadObjectFile)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_WriteObjectFile(benchmark::State& state) {
  const std::string path = scratchPath("write-bench.lnz");
  const std::string barePath = scratchPath("write-bare.lnz");
  WireObject object{};
  fillObject(&object);

  double total = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    if (writeObjectFile(path.c_str(), &object) != OBJ_OK) state.SkipWithError("save failed");
    total += std::chrono::duration<double>(Clock::now() - start).count();
  }
  std::vector<char> bytes(OBJECT_HEADER_SIZE + static_cast<std::size_t>(OBJECT_RECORD_SIZE) * kRecords);
  const double bare = meanSeconds(20, [&] { bareWrite(barePath, bytes); });
  state.counters["bare_write_ms"] = bare * 1e3;
  state.counters["ratio_to_bare_write"] = total / static_cast<double>(state.iterations()) / bare;
  freeLines(&object);
  unlink(path.c_str());
  unlink(barePath.c_str());
}
BENCHMARK(BM_WriteObjectFile)->Unit(benchmark::kMillisecond)->Iterations(10);

// Runs `chain` over a display copy that already exists, as a paint does,
// with angles that change on every run, and reports lines per second.
template <typename Chain>
void runPaintChain(benchmark::State& state, Chain chain) {
  WireObject model{};
  fillObject(&model);
  WireObject* display = nullptr;
  copyObject(&model, &display);
  float angle = 0.1f;
  for (auto _ : state) {
    chain(model, *display, angle);
    benchmark::DoNotOptimize(display->head->line);
    angle += 0.01f;
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.counters["million_lines_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kRecords / 1e6, benchmark::Counter::kIsRate);
  freeObject(&display);
  freeLines(&model);
}

// One operation after another: rotate from the model copy, shift depth (the
// editor's offset of 0), perspective at three times the pane's larger side,
// move to the centre.
void BM_PaintChain(benchmark::State& state) {
  runPaintChain(state, [](const WireObject& model, WireObject& display, float angle) {
    rotateObject(&model, &display, angle, angle * 2, angle * 3);
    shiftDepth(&display, 0.0f);
    projectPerspective(&display, 3 * 434);
    translateLines(&display, 217, 143);
  });
}
BENCHMARK(BM_PaintChain)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The same chain as the preview runs it: one pass with transformForView.
void BM_PaintChainOnePass(benchmark::State& state) {
  runPaintChain(state, [](const WireObject& model, WireObject& display, float angle) {
    transformForView(&model, &display, angle, angle * 2, angle * 3, 0.0f, 3 * 434, 217, 143);
  });
}
BENCHMARK(BM_PaintChainOnePass)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The floor under both: one pass that only reads the two lists, in step, as
// every form of the chain must. On a machine whose memory is slow this, not
// the arithmetic, bounds the chain.
void BM_PaintChainMemoryFloor(benchmark::State& state) {
  runPaintChain(state, [](const WireObject& model, WireObject& display, float) {
    std::int64_t sum = 0;
    const WireLine* to = display.head;
    for (const WireLine* from = model.head; from && to; from = from->next, to = to->next)
      sum += from->line.x1 + to->line.y2;
    benchmark::DoNotOptimize(sum);
  });
}
BENCHMARK(BM_PaintChainMemoryFloor)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
