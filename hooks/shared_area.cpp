#include "hooks/shared_area.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/mapping_guard.h"
#include "platform/unique_fd.h"
#include "platform/user_state.h"

namespace tuvix {
namespace {

constexpr off_t kAttachLock = 0;

// Plain data only: the library attaches from a load-time constructor, which
// may run before this file's dynamic initialisers.
struct Attachment {
  int fd = -1;
  SharedArea* mapped = nullptr;
  bool shared = false;
  char name[256] = {};
};

Attachment attachment(int fd, SharedArea* mapped, bool shared, const char* name) {
  Attachment a{fd, mapped, shared, {}};
  std::strncpy(a.name, name, sizeof a.name - 1);
  return a;
}

// The private area for a process that could not attach (and for the short
// time between leaving one object and attaching another), so that the area
// is never missing. It lies in the library's own zero-filled memory.
alignas(kPage) SharedArea fallback;

Attachment current;

// Zeroes the whole area. explicit_bzero is not optimised away, which
// matters for the password.
void wipe(SharedArea* a) { explicit_bzero(static_cast<void*>(a), sizeof(SharedArea)); }

// Keeps the password page out of swap and core dumps. Both are protections
// on top of the 0600 object, so a refusal (a low locked-memory limit) is
// not a reason to stop.
void protectPasswordPage(SharedArea* a) {
  void* page = a->unlockPassword;
  mlock(page, kPage);
  madvise(page, kPage, MADV_DONTDUMP);
}

SharedArea* usePrivate() {
  wipe(&fallback);
  protectPasswordPage(&fallback);
  return &fallback;
}

}  // namespace

std::atomic<SharedArea*> areaInUse{&fallback};

AttachResult attachArea(const char* name) {
  detachArea();
  int raw = -1;
  userstate::OpenResult opened = userstate::openOwned(name, sizeof(SharedArea), &raw);
  UniqueFd fd(raw);
  AttachResult result = AttachResult::Shared;
  if (opened == userstate::OpenResult::Foreign || opened == userstate::OpenResult::TooOpen)
    result = AttachResult::Refused;
  else if (opened == userstate::OpenResult::Failed)
    result = AttachResult::Failed;

  if (result == AttachResult::Shared) {
    void* p = mmap(nullptr, sizeof(SharedArea), PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    auto* a = static_cast<SharedArea*>(p);
    if (p == MAP_FAILED) {
      result = AttachResult::Failed;
    } else if (userstate::tryLockByte(fd.get(), kAttachLock, F_WRLCK)) {
      // Nobody else is attached: whatever lies here was left by a process
      // that died, and is not ours to see.
      wipe(a);
      userstate::tryLockByte(fd.get(), kAttachLock, F_RDLCK);  // turns our write lock into a read lock
    } else if (!userstate::lockByteWithin(fd.get(), kAttachLock, F_RDLCK, userstate::kLockPatienceMs)) {
      // Someone is zeroing it right now, or is stuck holding the lock; a
      // program must not hang at loading the library for that.
      munmap(p, sizeof(SharedArea));
      result = AttachResult::Failed;
    }
    if (result == AttachResult::Shared) {
      mappingguard::watch(a, sizeof(SharedArea), fd.get());
      protectPasswordPage(a);
      // The attachment keeps the descriptor until detachArea.
      current = attachment(fd.release(), a, true, name);
    }
  }
  if (result != AttachResult::Shared) current = attachment(-1, usePrivate(), false, name);
  areaInUse.store(current.mapped, std::memory_order_release);
  return result;
}

void detachArea() {
  if (current.mapped == nullptr) return;
  areaInUse.store(&fallback, std::memory_order_release);
  if (current.shared) {
    userstate::unlockByte(current.fd, kAttachLock);
    if (userstate::tryLockByte(current.fd, kAttachLock, F_WRLCK)) {
      // A file cut short has no pages left to zero, and touching them
      // would kill us.
      if (userstate::stillWhole(current.fd, sizeof(SharedArea))) wipe(current.mapped);
      userstate::unlockByte(current.fd, kAttachLock);
    }
    close(current.fd);
    mappingguard::unwatch(current.mapped);
    munmap(current.mapped, sizeof(SharedArea));
  } else {
    wipe(current.mapped);
  }
  current = Attachment{};
}

void keepAttached() {
  if (!current.shared || userstate::stillWhole(current.fd, sizeof(SharedArea))) return;
  Attachment previous = current;
  attachArea(previous.name);
}

bool areaIsShared() { return current.shared; }

// The library attaches when it is loaded and leaves when it is unloaded or
// the process ends.
__attribute__((constructor)) static void attachOnLoad() {
  std::string name = userstate::fileName("tuvix", "TUVIX_AREA_NAME");
  attachArea(name.c_str());
}

__attribute__((destructor)) static void detachOnUnload() {
  detachArea();
  mappingguard::uninstall();
}

}  // namespace tuvix
