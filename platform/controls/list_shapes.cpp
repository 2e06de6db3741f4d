#include "controls/list_shapes.h"

namespace pmwin {
namespace {

// Shapes are forgotten only when the list empties, so a list of unrelated
// texts would otherwise grow the table with every insert; beyond this many
// shapes, texts of new shapes are kept as raw bytes.
constexpr std::size_t kMaxShapes = 4096;

// The longest digit run whose value always fits 64 bits.
constexpr std::size_t kMaxRun = 19;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::uint32_t TextShapes::split(std::string_view text, std::vector<std::uint64_t>& numbers) {
  key_.clear();
  const std::size_t firstNumber = numbers.size();
  std::size_t i = 0;
  while (i < text.size()) {
    if (!isDigit(text[i])) {
      const std::size_t start = i;
      while (i < text.size() && !isDigit(text[i])) ++i;
      key_.append(text, start, i - start);
      continue;
    }
    std::uint64_t value = 0;
    const std::size_t start = i;
    for (; i < text.size() && isDigit(text[i]); ++i) {
      if (i - start == kMaxRun) {
        numbers.resize(firstNumber);
        return kRaw;
      }
      value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
    const std::size_t length = i - start;
    key_ += static_cast<char>('0' + length / 10);
    key_ += static_cast<char>('0' + length % 10);
    numbers.push_back(value);
  }
  const auto runCount = static_cast<std::uint32_t>(numbers.size() - firstNumber);
  if (runCount == 0) return kRaw;
  if (auto known = ids_.find(key_); known != ids_.end()) return known->second;
  if (shapes_.size() == kMaxShapes) {
    numbers.resize(firstNumber);
    return kRaw;
  }
  const auto id = static_cast<std::uint32_t>(shapes_.size());
  shapes_.push_back({key_, runCount});
  ids_.emplace(key_, id);
  return id;
}

void TextShapes::join(std::uint32_t shape, const std::uint64_t* numbers, std::string& out) const {
  const std::string& key = shapes_[shape].key;
  std::size_t i = 0;
  while (i < key.size()) {
    if (!isDigit(key[i])) {
      const std::size_t start = i;
      while (i < key.size() && !isDigit(key[i])) ++i;
      out.append(key, start, i - start);
      continue;
    }
    // The run's digits, leading zeros included, written from the right.
    const auto length = static_cast<std::size_t>((key[i] - '0') * 10 + (key[i + 1] - '0'));
    i += 2;
    out.resize(out.size() + length);
    std::uint64_t value = *numbers++;
    for (std::size_t d = 0; d < length; ++d) {
      out[out.size() - 1 - d] = static_cast<char>('0' + value % 10);
      value /= 10;
    }
  }
}

void TextShapes::clear() {
  shapes_.clear();
  ids_.clear();
}

}  // namespace pmwin
