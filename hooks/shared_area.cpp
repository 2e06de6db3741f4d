#include "hooks/shared_area.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/user_shm.h"

namespace tuvix {
namespace {

constexpr off_t kAttachLock = 0;

struct Attachment {
  int fd = -1;
  SharedArea* mapped = nullptr;
  bool shared = false;
};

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
  int fd = -1;
  usershm::OpenResult opened = usershm::openOwned(name, sizeof(SharedArea), &fd);
  AttachResult result = AttachResult::Shared;
  if (opened == usershm::OpenResult::Foreign || opened == usershm::OpenResult::TooOpen)
    result = AttachResult::Refused;
  else if (opened == usershm::OpenResult::Failed)
    result = AttachResult::Failed;

  if (result == AttachResult::Shared) {
    void* p = mmap(nullptr, sizeof(SharedArea), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
      close(fd);
      result = AttachResult::Failed;
    } else {
      auto* a = static_cast<SharedArea*>(p);
      if (usershm::lockByte(fd, kAttachLock, F_WRLCK, false)) {
        // Nobody else is attached: whatever lies here was left by a process
        // that died, and is not ours to see.
        wipe(a);
        usershm::lockByte(fd, kAttachLock, F_RDLCK, false);  // turns our write lock into a read lock
      } else {
        // Others are attached; wait out anyone who is zeroing it right now.
        usershm::lockByte(fd, kAttachLock, F_RDLCK, true);
      }
      protectPasswordPage(a);
      current = Attachment{fd, a, true};
    }
  }
  if (result != AttachResult::Shared) current = Attachment{-1, usePrivate(), false};
  areaInUse.store(current.mapped, std::memory_order_release);
  return result;
}

void detachArea() {
  if (current.mapped == nullptr) return;
  areaInUse.store(&fallback, std::memory_order_release);
  if (current.shared) {
    usershm::unlockByte(current.fd, kAttachLock);
    if (usershm::lockByte(current.fd, kAttachLock, F_WRLCK, false)) {
      wipe(current.mapped);
      usershm::unlockByte(current.fd, kAttachLock);
    }
    close(current.fd);
    munmap(current.mapped, sizeof(SharedArea));
  } else {
    wipe(current.mapped);
  }
  current = Attachment{};
}

bool areaIsShared() { return current.shared; }

// The library attaches when it is loaded and leaves when it is unloaded or
// the process ends.
__attribute__((constructor)) static void attachOnLoad() {
  std::string name = usershm::objectName("tuvix", "TUVIX_AREA_NAME");
  attachArea(name.c_str());
}

__attribute__((destructor)) static void detachOnUnload() { detachArea(); }

}  // namespace tuvix
