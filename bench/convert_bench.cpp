// praxolin-convert on a 1,000,000-line object, each direction against the
// model's own read and save of the same object, measured in the same run:
//   object file -> OBJ   at most 4 x (readObjectFile + writeObjectFile)
//   OBJ -> object file   at most 4 x (readObjectFile + writeObjectFile)
// printed as ratio_lnz_to_obj and ratio_obj_to_lnz. Each side reads its file
// and writes its result the way the program does, through the safe save.
// Files live in /dev/shm when it exists, so the flushes to disk cost nothing
// and the figures are those of the code.
//
// And the OBJ reader on texts made against it, whose points all share one
// hash value, at 25,000 to 400,000 points: the time per point must stay
// about flat as the points double (n log n), where a hash table keyed by
// that hash grows it fourfold per doubling. Printed as us_per_point.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "model/object_file.h"
#include "model/safe_write.h"
#include "tools/convert/obj_export.h"
#include "tools/convert/obj_import.h"
#include "tools/convert/tests/hostile_obj.h"

namespace {

constexpr int kLines = 1000000;

std::string scratchPath(const char* name) {
  const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return std::string(folder) + "/" + name + "-" + std::to_string(getpid());
}

// Points repeat as in a real object: consecutive lines share an end, and the
// coordinates wander over the whole range.
void fillObject(WireObject* object) {
  object->header.setting1 = 1;
  LineRecord r{0, 0, 0, 0, 0, 0};
  for (int i = 0; i < kLines; ++i) {
    r.x1 = r.x2, r.y1 = r.y2, r.z1 = r.z2;
    r.x2 = (i * 17) % 1999 - 999;
    r.y2 = (i * 7) % 1999 - 999;
    r.z2 = (i * 13) % 1999 - 999;
    appendLine(object, &r);
  }
}

std::string wholeFile(const std::string& path) {
  std::string bytes;
  const int fd = open(path.c_str(), O_RDONLY);
  char block[1 << 16];
  for (ssize_t got; (got = read(fd, block, sizeof block)) > 0;) bytes.append(block, static_cast<std::size_t>(got));
  close(fd);
  return bytes;
}

// As the program reads an OBJ by default, warnings to standard error.
ObjImport programReading() {
  ObjImport how;
  how.warn = [](const std::string& warning) { std::fprintf(stderr, "%s\n", warning.c_str()); };
  return how;
}

template <typename Work>
double seconds(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ConvertMillionLines(benchmark::State& state) {
  const std::string lnz = scratchPath("convert-bench.lnz"), obj = scratchPath("convert-bench.obj");
  const std::string lnzOut = scratchPath("convert-bench-out.lnz"), objOut = scratchPath("convert-bench-out.obj");
  {
    WireObject object{};
    fillObject(&object);
    writeObjectFile(lnz.c_str(), &object);
    replaceFileSafely(obj.c_str(), [&](int fd) { return exportObj(fd, &object); });
    freeLines(&object);
  }

  double model = 0, toObj = 0, toLnz = 0;
  for (auto _ : state) {
    model += seconds([&] {
      WireObject object{};
      readObjectFile(lnz.c_str(), &object, false, true);
      writeObjectFile(lnzOut.c_str(), &object);
      freeLines(&object);
    });
    toObj += seconds([&] {
      WireObject object{};
      readObjectFile(lnz.c_str(), &object, false, true);
      replaceFileSafely(objOut.c_str(), [&](int fd) { return exportObj(fd, &object); });
      freeLines(&object);
    });
    toLnz += seconds([&] {
      WireObject object{};
      std::string error;
      if (!importObj(wholeFile(obj), obj, programReading(), &object, &error)) state.SkipWithError(error.c_str());
      writeObjectFile(lnzOut.c_str(), &object);
      freeLines(&object);
    });
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["model_read_write_ms"] = model / runs * 1e3;
  state.counters["lnz_to_obj_ms"] = toObj / runs * 1e3;
  state.counters["obj_to_lnz_ms"] = toLnz / runs * 1e3;
  state.counters["ratio_lnz_to_obj"] = toObj / model;
  state.counters["ratio_obj_to_lnz"] = toLnz / model;
  for (const std::string& path : {lnz, obj, lnzOut, objOut}) std::remove(path.c_str());
}

BENCHMARK(BM_ConvertMillionLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportSameHashPoints(benchmark::State& state) {
  const std::size_t points = static_cast<std::size_t>(state.range(0));
  const std::string text = sameHashObj(points);
  double total = 0;
  for (auto _ : state)
    total += seconds([&] {
      WireObject object{};
      std::string error;
      if (!importObj(text, "same.obj", programReading(), &object, &error)) state.SkipWithError(error.c_str());
      freeLines(&object);
    });
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["us_per_point"] = total / static_cast<double>(state.iterations()) / static_cast<double>(points) * 1e6;
}

BENCHMARK(BM_ImportSameHashPoints)
    ->Unit(benchmark::kMillisecond)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(400000);

}  // namespace

BENCHMARK_MAIN();
