// Storage for small records that a program makes by the million: the lines
// of an object and the records that tie list items to them.
//
// From the general heap each such record costs a block header and rounding
// (a 40-byte line takes 48 bytes, a 16-byte link 32) and an allocator call
// that is slow beside the work done per line. Here records are cut from
// slabs of many, one after another, which also keeps a list read from a
// file in memory order for the passes over it, and a freed record waits on
// its thread's free list for the next one.
//
// Every thread has its own free list and current slab, so taking and giving
// back need no lock; a record given back on another thread than it was
// taken on simply joins that thread's list. Slabs are never returned to the
// system: memory that held an object waits for the next one.
//
// Under AddressSanitizer each record is a heap block of its own, so that
// the sanitizer keeps finding leaks and uses after free of single records.
#pragma once

#include <cstddef>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NODE_POOL_USES_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define NODE_POOL_USES_HEAP 1
#endif

namespace node_pool {

struct FreeRecord {
  FreeRecord* next;
};

struct ThreadCache {
  FreeRecord* free = nullptr;
  char* cursor = nullptr;  // the unused rest of the current slab
  char* end = nullptr;
};

template <typename Record>
ThreadCache& cacheOf() {
  thread_local ThreadCache cache;
  return cache;
}

// Records per slab: 64 KiB of them.
template <typename Record>
constexpr std::size_t kSlabRecords = 65536 / sizeof(Record);

}  // namespace node_pool

// Storage for one Record, uninitialised; never null (std::bad_alloc when
// no memory can be had).
template <typename Record>
void* takeRecordStorage() {
  static_assert(sizeof(Record) >= sizeof(node_pool::FreeRecord) && alignof(Record) <= alignof(std::max_align_t));
#ifdef NODE_POOL_USES_HEAP
  return ::operator new(sizeof(Record));
#else
  node_pool::ThreadCache& cache = node_pool::cacheOf<Record>();
  if (node_pool::FreeRecord* record = cache.free) {
    cache.free = record->next;
    return record;
  }
  if (cache.cursor == cache.end) {
    constexpr std::size_t bytes = node_pool::kSlabRecords<Record> * sizeof(Record);
    // Slabs are never freed: they live as long as the program.
    cache.cursor = static_cast<char*>(::operator new(bytes));
    cache.end = cache.cursor + bytes;
  }
  void* record = cache.cursor;
  cache.cursor += sizeof(Record);
  return record;
#endif
}

// Gives back storage that takeRecordStorage<Record> returned, its record
// already destroyed. Null is ignored.
template <typename Record>
void giveRecordStorage(void* storage) {
  if (!storage) return;
#ifdef NODE_POOL_USES_HEAP
  ::operator delete(storage);
#else
  node_pool::ThreadCache& cache = node_pool::cacheOf<Record>();
  cache.free = ::new (storage) node_pool::FreeRecord{cache.free};
#endif
}

// A new Record built from `args`, and its end.
template <typename Record, typename... Args>
Record* newRecord(Args&&... args) {
  return ::new (takeRecordStorage<Record>()) Record{static_cast<Args&&>(args)...};
}

template <typename Record>
void deleteRecord(Record* record) {
  if (!record) return;
  record->~Record();
  giveRecordStorage<Record>(record);
}
