#include "controls/list_store.h"

namespace pmwin {
namespace {

// Large enough that the per-block bookkeeping is a fraction of a byte per
// item, small enough that unpacking and packing one block, what a change
// anywhere in the list costs, stays in the tens of microseconds.
constexpr std::uint32_t kBlockItems = 256;

}  // namespace

std::size_t ListStore::locate(std::int32_t index, std::int32_t& start) const {
  std::size_t b = 0;
  start = 0;
  if (openBlock_ != kNone && index >= openStart_) {
    b = openBlock_;
    start = openStart_;
  }
  while (index >= start + static_cast<std::int32_t>(blocks_[b].count)) {
    start += static_cast<std::int32_t>(blocks_[b].count);
    ++b;
  }
  return b;
}

void ListStore::packOpen() {
  if (openBlock_ == kNone) return;
  PackedBlock& packed = blocks_[openBlock_];
  if (textsChanged_) {
    std::vector<std::string_view> texts(open_.count());
    for (std::size_t k = 0; k < texts.size(); ++k) texts[k] = open_.item(k);
    packTexts(texts, shapes_, numbers_, packed);
  }
  // A change of the texts changes the count, and with it the handles' bits.
  if (textsChanged_ || handlesChanged_) packHandles(open_.handles.data(), packed);
  textsChanged_ = handlesChanged_ = false;
}

void ListStore::open(std::size_t b, std::int32_t start, bool texts) {
  if (b != openBlock_) {
    packOpen();
    open_.clear();
    unpackHandles(blocks_[b], open_.handles);
    openBlock_ = b;
    openStart_ = start;
    textsOpen_ = false;
  }
  if (texts && !textsOpen_) {
    unpackTexts(blocks_[b], shapes_, open_);
    textsOpen_ = true;
  }
}

void ListStore::openNew() {
  packOpen();
  blocks_.emplace_back();
  open_.clear();
  openBlock_ = blocks_.size() - 1;
  openStart_ = count_;
  textsOpen_ = true;
}

void ListStore::insert(std::int32_t index, std::string_view text) {
  // Filling from the end starts a new block rather than splitting a full
  // one, so that a list filled in order has full blocks.
  if (index == count_ && (blocks_.empty() || blocks_.back().count >= kBlockItems)) openNew();
  std::int32_t start = 0;
  std::size_t b = 0;
  if (index == count_) {
    b = blocks_.size() - 1;
    start = count_ - static_cast<std::int32_t>(blocks_[b].count);
  } else {
    b = locate(index, start);
  }
  open(b, start, true);
  open_.insert(static_cast<std::size_t>(index - start), text, 0);
  ++blocks_[b].count;
  ++count_;
  textsChanged_ = true;
  if (blocks_[b].count > kBlockItems) split();
}

void ListStore::append(std::span<const std::string_view> texts) {
  std::size_t i = 0;
  // The items before the first whole block go where insert() puts them:
  // into the last block while it has room, else into a new open one.
  auto addOpen = [&](std::size_t until) {
    for (; i < until; ++i) insert(count_, texts[i]);
  };
  if (!blocks_.empty() && blocks_.back().count < kBlockItems) {
    addOpen(std::min(texts.size(), std::size_t{kBlockItems - blocks_.back().count}));
  }
  for (; texts.size() - i >= kBlockItems; i += kBlockItems) {
    PackedBlock packed;
    packTexts(texts.subspan(i, kBlockItems), shapes_, numbers_, packed);
    blocks_.push_back(std::move(packed));
    count_ += static_cast<std::int32_t>(kBlockItems);
  }
  addOpen(texts.size());
}

void ListStore::split() {
  const std::size_t half = open_.count() / 2;
  PackedBlock tail = pack(open_, half, open_.count(), shapes_, numbers_);
  open_.truncate(half);
  blocks_[openBlock_].count = static_cast<std::uint32_t>(half);
  blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(openBlock_) + 1, std::move(tail));
}

void ListStore::erase(std::int32_t index) {
  std::int32_t start = 0;
  const std::size_t b = locate(index, start);
  open(b, start, true);
  open_.erase(static_cast<std::size_t>(index - start));
  --blocks_[b].count;
  --count_;
  textsChanged_ = true;
  if (count_ == 0) {
    clear();
  } else if (blocks_[b].count == 0) {
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
    openBlock_ = kNone;
    textsChanged_ = handlesChanged_ = false;
  } else if (blocks_[b].count < kBlockItems / 4) {
    merge();
  }
}

void ListStore::merge() {
  const std::size_t b = openBlock_;
  if (b + 1 < blocks_.size() && blocks_[b].count + blocks_[b + 1].count <= kBlockItems) {
    unpackTexts(blocks_[b + 1], shapes_, open_);
    unpackHandles(blocks_[b + 1], open_.handles);
    blocks_[b].count += blocks_[b + 1].count;
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1);
  } else if (b > 0 && blocks_[b - 1].count + blocks_[b].count <= kBlockItems) {
    OpenBlock merged;
    unpackTexts(blocks_[b - 1], shapes_, merged);
    unpackHandles(blocks_[b - 1], merged.handles);
    merged.append(open_, 0, open_.count());
    open_ = std::move(merged);
    openStart_ -= static_cast<std::int32_t>(blocks_[b - 1].count);
    blocks_[b - 1].count = static_cast<std::uint32_t>(open_.count());
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
    openBlock_ = b - 1;
  }
}

void ListStore::openFor(std::int32_t index, bool texts) {
  std::int32_t start = 0;
  const std::size_t b = locate(index, start);
  open(b, start, texts);
}

void ListStore::clear() {
  blocks_ = std::vector<PackedBlock>();
  open_.clear();
  openBlock_ = kNone;
  textsChanged_ = handlesChanged_ = false;
  count_ = 0;
  // No item refers to a shape any more.
  shapes_.clear();
}

std::int32_t ListStore::sortedIndex(std::string_view text, bool ascending) {
  auto before = [&](std::string_view item) { return ascending ? text < item : text > item; };
  // The first block whose first item sorts after `text`: the place is in
  // the block before it. The open block's packed texts may be out of date.
  std::size_t low = 0, high = blocks_.size();
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    const bool after =
        mid == openBlock_ && textsOpen_ ? before(open_.item(0)) : before(firstText(blocks_[mid], shapes_));
    if (after) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  if (low == 0) return 0;
  const std::size_t b = low - 1;
  std::int32_t start = 0;
  for (std::size_t i = 0; i < b; ++i) start += static_cast<std::int32_t>(blocks_[i].count);
  open(b, start, true);
  std::size_t first = 0, last = open_.count();
  while (first < last) {
    const std::size_t mid = first + (last - first) / 2;
    if (before(open_.item(mid))) {
      last = mid;
    } else {
      first = mid + 1;
    }
  }
  return start + static_cast<std::int32_t>(first);
}

}  // namespace pmwin
