// The library's data area, one per user, shared by every process of that
// user that has the library loaded.
//
// It is a file of two pages in the user's state folder (platform/user_state.h;
// named "tuvix", or what TUVIX_AREA_NAME says): the flags, the anchor block
// and queue for the lockup notice, and the password on a page of its own that
// is locked in memory and left out of core dumps. Everything a process needs
// to take down its own hooks (its module handle, the entry addresses, whether
// it set them) is its own and stays out of it: another process's calls must
// never make this one release or free what it does not hold.
//
// Who is attached is told by open-file-description locks on the file's
// first byte: every attached process holds a read lock. A process that can
// take the write lock is alone, so on attaching it starts from an all-zero
// area and on leaving it zeroes the area (the password included) for
// whoever comes next. A process that dies lets its lock go with it; the next
// one to attach then finds the write lock free and zeroes what the dead
// process left.
//
// A file that belongs to another user, that others can read or write, that
// cannot be given its pages (a full /dev/shm) or whose lock another process
// holds for longer than a few seconds is not used; the library then works on
// a private area of its own, and initLockupHook fails, since hooks that
// cannot share their state across processes would not do what the screen
// saver needs.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tuvix {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kPasswordBytes = 16;

// Fixed-width fields only. The anchor block and queue are stored at 64 bits
// (this platform's handle size), whole, since the lockup hook may read them
// on another thread while initLockupHook writes them.
struct SharedArea {
  std::atomic<std::uint64_t> hookHab;
  std::atomic<std::uint64_t> saverQueue;
  std::atomic<std::uint32_t> keysBlocked;
  std::atomic<std::uint32_t> lockupActive;
  alignas(kPage) char unlockPassword[kPasswordBytes];  // the 16th byte is always zero
};

static_assert(std::atomic<std::uint32_t>::is_always_lock_free && std::atomic<std::uint64_t>::is_always_lock_free);
static_assert(sizeof(std::atomic<std::uint32_t>) == 4 && alignof(std::atomic<std::uint32_t>) == 4);
static_assert(sizeof(std::atomic<std::uint64_t>) == 8 && alignof(std::atomic<std::uint64_t>) == 8);
static_assert(offsetof(SharedArea, hookHab) == 0);
static_assert(offsetof(SharedArea, saverQueue) == 8);
static_assert(offsetof(SharedArea, keysBlocked) == 16);
static_assert(offsetof(SharedArea, lockupActive) == 20);
static_assert(offsetof(SharedArea, unlockPassword) == kPage);
static_assert(sizeof(SharedArea) == 2 * kPage);

enum class AttachResult {
  Shared,   // attached to the user's file
  Refused,  // the file or its folder belongs to someone else or is open to others
  Failed,   // no shared memory to be had (no space, a stuck lock holder)
};

// Attaches to the state file `name`, after leaving the current one. On
// anything but Shared the process works on a private, all-zero area.
AttachResult attachArea(const char* name);

// Leaves the current file, zeroing it when this process was the last.
void detachArea();

// Attaches again when the file in use was removed, replaced or cut short
// since it was mapped. The control functions call this first, so a process
// that outlives its file goes on with the user's current one.
void keepAttached();

// The area in use; never null. Read inline, since the input hook reads it
// for every message and is to call nothing.
extern std::atomic<SharedArea*> areaInUse;
inline SharedArea* area() { return areaInUse.load(std::memory_order_relaxed); }

// Whether the area in use is the shared one.
bool areaIsShared();

}  // namespace tuvix
