// The per-user registry of system-wide input hooks.
//
// A hook set with its module is published here: the module's path and the
// entry's exported name, in a state file of the user (user_state.h). Every
// process on the layer reads the registry when it changes and loads the
// hooks of the other processes. A publishing process keeps a lock on its
// entry; when the process ends, however it ends, the lock goes with it, and
// the first process to notice clears the entry.
#pragma once

#ifndef PLATFORM_INTERNALS
#error "internal to the desktop layer: include its public calls from platform/include/platform"
#endif

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/hooks.h"

namespace hookregistry {

// An input hook of another process, loaded into this one. The module stays
// loaded while anybody holds the hook.
struct ForeignHook {
  void* library = nullptr;
  PFNINPUTHOOK proc = nullptr;
  std::string module;
  std::string entry;
  ~ForeignHook();
};
using ForeignHooks = std::vector<std::shared_ptr<ForeignHook>>;

// Publishes an input hook of this process. Returns the entry's number, or -1
// when the hook cannot be published (the procedure has no exported name, the
// registry is unusable or full); the hook then stays local.
int publish(const std::string& modulePath, const std::string& entry);

// Withdraws an entry that publish returned.
void withdraw(int slot);

namespace detail {
// The registry's count of entries in use, once the registry is mapped, and
// how many of them are this process's own.
extern std::atomic<const std::atomic<std::uint32_t>*> usedSlots;
extern std::atomic<std::uint32_t> ownCount;
// Maps the registry on first use; false when it cannot be had.
bool mapRegistry();
}  // namespace detail

// True when other processes may have published hooks: two relaxed loads
// once the registry is mapped. Inline, since the message loop asks for
// every message.
inline bool othersMayHaveHooks() {
  const std::atomic<std::uint32_t>* used = detail::usedSlots.load(std::memory_order_acquire);
  if (used == nullptr) {
    if (!detail::mapRegistry()) return false;
    used = detail::usedSlots.load(std::memory_order_acquire);
  }
  return used->load(std::memory_order_relaxed) > detail::ownCount.load(std::memory_order_relaxed);
}

// The hooks of other processes, refreshed when the registry changed or when
// the liveness of their publishers is due for a check.
std::shared_ptr<const ForeignHooks> foreignHooks();

}  // namespace hookregistry
