#include "controls/list_shapes.h"

#include <cstring>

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
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at < end) {
    const char* const bytes = at;
    while (at < end && !isDigit(*at)) ++at;
    key_.append(bytes, static_cast<std::size_t>(at - bytes));
    if (at == end) break;
    const char* const run = at;
    std::uint64_t value = 0;  // wraps for runs too long, which are refused
    for (; at < end && isDigit(*at); ++at) value = value * 10 + static_cast<std::uint64_t>(*at - '0');
    const auto length = static_cast<std::size_t>(at - run);
    if (length > kMaxRun) {
      numbers.resize(firstNumber);
      return kRaw;
    }
    const char digits[2] = {static_cast<char>('0' + length / 10), static_cast<char>('0' + length % 10)};
    key_.append(digits, 2);
    numbers.push_back(value);
  }
  const auto runCount = static_cast<std::uint32_t>(numbers.size() - firstNumber);
  if (runCount == 0) return kRaw;
  if (auto known = ids_.find(key_); known != ids_.end()) return known->second;
  if (shapes_.size() == kMaxShapes) {
    numbers.resize(firstNumber);
    return kRaw;
  }
  Shape shape{{}, {}, 0, runCount};
  std::uint32_t bytes = 0;
  for (std::size_t i = 0; i < key_.size(); ++i) {
    if (!isDigit(key_[i])) {
      shape.between += key_[i];
      ++bytes;
      continue;
    }
    const auto run = static_cast<std::uint32_t>((key_[i] - '0') * 10 + (key_[i + 1] - '0'));
    shape.pieces.push_back({bytes, run});
    shape.length += bytes + run;
    bytes = 0;
    ++i;
  }
  shape.pieces.push_back({bytes, 0});
  shape.length += bytes;
  const auto id = static_cast<std::uint32_t>(shapes_.size());
  shapes_.push_back(std::move(shape));
  ids_.emplace(key_, id);
  return id;
}

void TextShapes::join(std::uint32_t shape, const std::uint64_t* numbers, std::string& out) const {
  const Shape& s = shapes_[shape];
  const std::size_t start = out.size();
  out.resize(start + s.length);
  char* at = out.data() + start;
  const char* bytes = s.between.data();
  for (const Piece& piece : s.pieces) {
    std::memcpy(at, bytes, piece.bytes);
    bytes += piece.bytes;
    at += piece.bytes;
    if (piece.run == 0) continue;
    // The run's digits, leading zeros included, written from the right.
    std::uint64_t value = *numbers++;
    for (std::uint32_t d = piece.run; d > 0; --d) {
      at[d - 1] = static_cast<char>('0' + value % 10);
      value /= 10;
    }
    at += piece.run;
  }
}

void TextShapes::clear() {
  shapes_.clear();
  ids_.clear();
}

}  // namespace pmwin
