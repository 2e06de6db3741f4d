#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/dos.h"

namespace {

struct ThreadStart {
  PFNTHREAD proc;
  std::uintptr_t arg;
};

void* threadMain(void* raw) {
  ThreadStart start = *static_cast<ThreadStart*>(raw);
  delete static_cast<ThreadStart*>(raw);
  // No catch-all here: DosExit ends a thread by unwinding it, and that
  // unwinding must be allowed to pass through this frame.
  start.proc(start.arg);
  return nullptr;
}

std::atomic<TID> nextThreadId{2};  // 1 stands for the main thread

ULONG roundUpToPages(ULONG size) {
  long page = sysconf(_SC_PAGESIZE);
  ULONG p = page > 0 ? static_cast<ULONG>(page) : 4096u;
  return (size + p - 1) / p * p;
}

}  // namespace

APIRET DosCreateThread(TID* tid, PFNTHREAD proc, std::uintptr_t arg, ULONG flags, ULONG stackSize) {
  if (tid == nullptr || proc == nullptr || flags != CREATE_READY) return ERROR_INVALID_PARAMETER;
  ULONG stack = roundUpToPages(stackSize < kMinThreadStack ? kMinThreadStack : stackSize);

  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return ERROR_NOT_ENOUGH_MEMORY;
  // Nobody waits for these threads, so they release their resources
  // themselves when they end.
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  if (pthread_attr_setstacksize(&attributes, stack) != 0) {
    pthread_attr_destroy(&attributes);
    return ERROR_INVALID_PARAMETER;
  }
  auto* start = new ThreadStart{proc, arg};
  // The identifier is fixed before the thread runs, so the thread may look
  // at *tid through its argument as soon as it starts.
  TID id = nextThreadId.fetch_add(1, std::memory_order_relaxed);
  *tid = id;
  pthread_t thread;
  int rc = pthread_create(&thread, &attributes, threadMain, start);
  pthread_attr_destroy(&attributes);
  if (rc != 0) {
    delete start;
    *tid = 0;
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  return NO_ERROR;
}

void DosExit(ULONG action, ULONG result) {
  if (action == EXIT_PROCESS) std::exit(static_cast<int>(result));
  pthread_exit(nullptr);
}
