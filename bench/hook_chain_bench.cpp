// The cost of the input chain that the message loop runs for every message
// it takes and every keystroke. Goal: with no hook set anywhere, a couple of
// nanoseconds; with one hook, well under a microsecond.
#include <stdlib.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/hooks.h"

namespace {

constexpr HAB kHab = 1;

BOOL passEverything(HAB, QMSG*, ULONG) { return FALSE; }

void BM_CallInputHooks_EmptyChain(benchmark::State& state) {
  QMSG msg{};
  msg.msg = 0x7A;
  for (auto _ : state) benchmark::DoNotOptimize(callInputHooks(kHab, &msg, 1));
}

void BM_CallInputHooks_OneLocalHook(benchmark::State& state) {
  PFN hook = reinterpret_cast<PFN>(&passEverything);
  WinSetHook(kHab, NULLHANDLE, HK_INPUT, hook, NULLHANDLE);
  QMSG msg{};
  msg.msg = 0x7A;
  for (auto _ : state) benchmark::DoNotOptimize(callInputHooks(kHab, &msg, 1));
  WinReleaseHook(kHab, NULLHANDLE, HK_INPUT, hook, NULLHANDLE);
}

BENCHMARK(BM_CallInputHooks_EmptyChain);
BENCHMARK(BM_CallInputHooks_EmptyChain)->Threads(2);
BENCHMARK(BM_CallInputHooks_OneLocalHook);

}  // namespace

int main(int argc, char** argv) {
  // A registry of our own, so hooks of the user's other programs do not
  // count here.
  char folder[] = "/tmp/hook-chain-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  setenv("XDG_RUNTIME_DIR", folder, 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  unlink((std::string(folder) + "/praxolin-hooks").c_str());
  rmdir(folder);
  return 0;
}
