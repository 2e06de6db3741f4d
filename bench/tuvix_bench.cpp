// The cost of TUVIX's input hook, which runs for every message any thread
// of the user's processes takes from its queue. Goal: a few nanoseconds per
// call, blocked or not.
#include <stdlib.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <string>

#include "hooks/shared_area.h"
#include "hooks/tuvix.h"
#include "platform/messages.h"

namespace {

// Called through a pointer, as the hook chain calls it.
BOOL (*volatile inputHook)(HAB, QMSG*, ULONG) = InputHook;

void runHook(benchmark::State& state, bool blocked, ULONG id) {
  if (blocked)
    initInputHook();
  else
    releaseInputHook();
  QMSG msg{};
  msg.msg = id;
  for (auto _ : state) {
    BOOL swallowed = inputHook(1, &msg, 1);
    benchmark::DoNotOptimize(swallowed);
  }
  releaseInputHook();
}

void BM_InputHook_NotBlocked(benchmark::State& state) { runHook(state, false, WM_CHAR); }
void BM_InputHook_BlockedCharacter(benchmark::State& state) { runHook(state, true, WM_CHAR); }
void BM_InputHook_BlockedOtherMessage(benchmark::State& state) { runHook(state, true, 0x0070); }

BENCHMARK(BM_InputHook_NotBlocked);
BENCHMARK(BM_InputHook_BlockedCharacter);
BENCHMARK(BM_InputHook_BlockedOtherMessage);
BENCHMARK(BM_InputHook_NotBlocked)->Threads(2);

}  // namespace

int main(int argc, char** argv) {
  // Measure on an area of our own rather than the user's.
  char folder[] = "/tmp/tuvix-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  setenv("XDG_RUNTIME_DIR", folder, 1);
  tuvix::attachArea("tuvix");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  tuvix::detachArea();
  unlink((std::string(folder) + "/tuvix").c_str());
  rmdir(folder);
  return 0;
}
