// The per-user registry of system-wide input hooks.
//
// A hook set with its module is published here: the module's path and the
// entry's exported name, in a shared-memory object of the user. Every
// process on the layer reads the registry when it changes and loads the
// hooks of the other processes. A publishing process keeps a lock on its
// entry; when the process ends, however it ends, the lock goes with it, and
// the first process to notice clears the entry.
#pragma once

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

// True when other processes may have published hooks: one relaxed load of a
// counter in the registry once it is mapped.
bool othersMayHaveHooks();

// The hooks of other processes, refreshed when the registry changed or when
// the liveness of their publishers is due for a check.
std::shared_ptr<const ForeignHooks> foreignHooks();

}  // namespace hookregistry
