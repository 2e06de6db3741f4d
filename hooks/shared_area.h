// The library's data area, one per user, shared by every process of that
// user that has the library loaded.
//
// It is a POSIX shared-memory object (/dev/shm/tuvix-<uid>, or the name in
// TUVIX_AREA_NAME) of two pages: the handles and flags, and the password on
// a page of its own that is locked in memory and left out of core dumps.
//
// Who is attached is told by open-file-description locks on the object's
// first byte: every attached process holds a read lock. A process that can
// take the write lock is alone, so on attaching it starts from an all-zero
// area and on leaving it zeroes the area (the password included) for
// whoever comes next. A process that dies lets its lock go with it; the next
// one to attach then finds the write lock free and zeroes what the dead
// process left.
//
// An object that belongs to another user, or that others can read or write,
// is refused without reading it; the library then works on a private area
// of its own, and initLockupHook fails, since hooks that cannot share their
// state across processes would not do what the screen saver needs.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tuvix {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kPasswordBytes = 16;

// Fixed-width fields only. Handles and entry addresses are stored at 64 bits
// (this platform's size for both); they mean something only in the process
// that stored them, which is the only one that uses them.
struct SharedArea {
  std::uint64_t hookHab;
  std::uint64_t saverQueue;
  std::uint64_t hookModule;
  std::uint64_t lockupHookProc;
  std::uint64_t inputHookProc;
  std::atomic<std::uint32_t> keysBlocked;
  std::atomic<std::uint32_t> lockupActive;
  alignas(kPage) char unlockPassword[kPasswordBytes];  // the 16th byte is always zero
};

static_assert(std::atomic<std::uint32_t>::is_always_lock_free);
static_assert(sizeof(std::atomic<std::uint32_t>) == 4 && alignof(std::atomic<std::uint32_t>) == 4);
static_assert(offsetof(SharedArea, hookHab) == 0);
static_assert(offsetof(SharedArea, saverQueue) == 8);
static_assert(offsetof(SharedArea, hookModule) == 16);
static_assert(offsetof(SharedArea, lockupHookProc) == 24);
static_assert(offsetof(SharedArea, inputHookProc) == 32);
static_assert(offsetof(SharedArea, keysBlocked) == 40);
static_assert(offsetof(SharedArea, lockupActive) == 44);
static_assert(offsetof(SharedArea, unlockPassword) == kPage);
static_assert(sizeof(SharedArea) == 2 * kPage);

enum class AttachResult {
  Shared,   // attached to the user's object
  Refused,  // the object belongs to someone else or is open to others
  Failed,   // no shared memory to be had
};

// Attaches to the object `name`, after leaving the current one. On anything
// but Shared the process works on a private, all-zero area.
AttachResult attachArea(const char* name);

// Leaves the current object, zeroing it when this process was the last.
void detachArea();

// The area in use; never null. Read inline, since the input hook reads it
// for every message and is to call nothing.
extern std::atomic<SharedArea*> areaInUse;
inline SharedArea* area() { return areaInUse.load(std::memory_order_relaxed); }

// Whether the area in use is the shared one.
bool areaIsShared();

}  // namespace tuvix
