// A run of list items in two forms: open (texts side by side in one
// string, handles in an array, cheap to read and change) and packed (a few
// bytes per item, how all but one block of a list are kept).
//
// Packed, a block keeps its texts and its handles apart, so that reading
// or changing handles never decodes a text. The texts: per item its shape
// id (TextShapes; 0 for a text kept raw, else id + 1), then the values of
// the items' digit runs, each kind bit-packed at the width of the block's
// widest value after subtracting the block's smallest. A list's texts
// share a few shapes and small numbers, so an item takes some tens of
// bits. Raw texts follow the bits, each as its length (7 bits a byte, low
// first, high bit set on all but the last byte) and its bytes. The
// handles: each as the difference from the previous item's, packed the
// same way; handles point to records allocated one after another, so the
// differences are alike and often all equal, which takes no bits at all.
// Internal to the layer.
#pragma once

#ifndef PLATFORM_INTERNALS
#error "internal to the desktop layer: include its public calls from platform/include/platform"
#endif

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "controls/list_shapes.h"

namespace pmwin {

struct OpenBlock {
  std::string text;                    // every item's text, one after another
  std::vector<std::size_t> starts{0};  // item k is text[starts[k], starts[k + 1])
  std::vector<std::uintptr_t> handles;

  std::size_t count() const { return handles.size(); }
  std::string_view item(std::size_t k) const {
    return std::string_view(text).substr(starts[k], starts[k + 1] - starts[k]);
  }
  void insert(std::size_t k, std::string_view item, std::uintptr_t handle);
  void erase(std::size_t k);
  // Appends the items [from, to) of `other`.
  void append(const OpenBlock& other, std::size_t from, std::size_t to);
  // Keeps the first `count` items.
  void truncate(std::size_t count);
  void clear();
};

struct PackedBlock {
  std::unique_ptr<std::uint64_t[]> texts;    // the bits, then the raw texts
  std::unique_ptr<std::uint64_t[]> handles;  // the differences' bits
  std::uint64_t firstHandle = 0;
  std::uint64_t deltaBase = 0;   // the smallest handle difference, as a two's complement value
  std::uint64_t numberBase = 0;  // the smallest run value
  std::uint32_t count = 0;
  std::uint32_t numberCount = 0;
  std::uint32_t shapeBase = 0;
  std::uint8_t shapeWidth = 0;
  std::uint8_t deltaWidth = 0;
  std::uint8_t numberWidth = 0;
};

// Packs `texts` as the texts of `into`, which then holds texts.size()
// items, adding their shapes to `shapes`. `numbers` is scratch space,
// passed in so that its capacity is kept.
void packTexts(std::span<const std::string_view> texts, TextShapes& shapes, std::vector<std::uint64_t>& numbers,
               PackedBlock& into);
// Packs into.count handles from `handles` as the handles of `into`.
void packHandles(const std::uintptr_t* handles, PackedBlock& into);

// Packs the items [from, to) of `block`, texts and handles.
PackedBlock pack(const OpenBlock& block, std::size_t from, std::size_t to, TextShapes& shapes,
                 std::vector<std::uint64_t>& numbers);

// Appends the texts, with their starts, or the handles of `packed` to `out`.
void unpackTexts(const PackedBlock& packed, const TextShapes& shapes, OpenBlock& out);
void unpackHandles(const PackedBlock& packed, std::vector<std::uintptr_t>& out);

// The text of the first item of a block that has one.
std::string firstText(const PackedBlock& packed, const TextShapes& shapes);

}  // namespace pmwin
