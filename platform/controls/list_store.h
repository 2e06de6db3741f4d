// The items of a list box: a text and a pointer-sized handle each, kept
// compactly for lists of millions of items. Items sit in blocks of at most
// a few hundred; all blocks are packed (list_blocks.h) except the one last
// used, which is kept open, so that filling the list from the end, reading
// it from the top or changing it in one place packs and unpacks each block
// once rather than once per item. A block opened for its handles alone
// unpacks no text and, unless a text changes, packs only its handles
// again. Finding an item's block walks the block sizes, a few thousand for
// a million items, starting at the open block when the item lies after it.
// Internal to the layer.
#pragma once

#ifndef PLATFORM_INTERNALS
#error "internal to the desktop layer: include its public calls from platform/include/platform"
#endif

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "controls/list_blocks.h"
#include "controls/list_shapes.h"

namespace pmwin {

class ListStore {
 public:
  std::int32_t count() const { return count_; }

  // Inserts an item with a null handle at `index`, 0 to count().
  void insert(std::int32_t index, std::string_view text);
  // Inserts items with null handles at the end, as insert() one by one
  // would, but packing whole blocks straight from `texts`.
  void append(std::span<const std::string_view> texts);
  // The rest take an index from 0 to count() - 1.
  void erase(std::int32_t index);
  // The text stays valid until the next call on the store.
  std::string_view text(std::int32_t index) {
    if (!inOpen(index) || !textsOpen_) openFor(index, true);
    return open_.item(static_cast<std::size_t>(index - openStart_));
  }
  // Reading or setting items in order stays in the open block all but once
  // a block, which is why these take it without a call.
  std::uintptr_t handle(std::int32_t index) {
    if (!inOpen(index)) openFor(index, false);
    return open_.handles[static_cast<std::size_t>(index - openStart_)];
  }
  void setHandle(std::int32_t index, std::uintptr_t handle) {
    if (!inOpen(index)) openFor(index, false);
    open_.handles[static_cast<std::size_t>(index - openStart_)] = handle;
    handlesChanged_ = true;
  }
  void clear();

  // The index at which `text` keeps the list in ascending (or descending)
  // byte order, after any equal items.
  std::int32_t sortedIndex(std::string_view text, bool ascending);

 private:
  static constexpr std::size_t kNone = SIZE_MAX;

  // The block holding `index` and, in `start`, the index of its first item.
  std::size_t locate(std::int32_t index, std::int32_t& start) const;
  bool inOpen(std::int32_t index) const {
    return openBlock_ != kNone && index >= openStart_ &&
           static_cast<std::size_t>(index - openStart_) < open_.handles.size();
  }
  // Opens the block holding `index`, with its texts when `texts`.
  void openFor(std::int32_t index, bool texts);
  // Opens block `b`, whose first item is `start`, for its handles and,
  // when `texts`, its texts; packs the open one if it is another.
  void open(std::size_t b, std::int32_t start, bool texts);
  // Starts a new, empty open block at the end.
  void openNew();
  void packOpen();
  // Splits the open block in two when it has grown past its size, and
  // merges it with a neighbour when it has shrunk to a fraction of it.
  void split();
  void merge();

  TextShapes shapes_;
  std::vector<PackedBlock> blocks_;  // the open one's count is kept current, its bits are not
  OpenBlock open_;
  std::size_t openBlock_ = kNone;
  std::int32_t openStart_ = 0;
  bool textsOpen_ = false;       // the open block's texts are unpacked
  bool textsChanged_ = false;    // its texts or count differ from its packed bits
  bool handlesChanged_ = false;  // its handles do
  std::int32_t count_ = 0;
  std::vector<std::uint64_t> numbers_;  // pack()'s scratch
};

}  // namespace pmwin
