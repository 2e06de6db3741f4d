#include "controls/list_shapes.h"

#include <cstring>

namespace pmwin {
namespace {

// Shapes are forgotten only when the list empties, so a list of unrelated
// texts would otherwise grow the table with every insert; beyond this many
// shapes, texts of new shapes are kept as raw bytes.
constexpr std::size_t kMaxShapes = 4096;

// The longest digit run whose value always fits 64 bits, and the longest
// that still fits with the sign's bit beside it.
constexpr std::size_t kMaxRun = 19;
constexpr std::size_t kMaxSignedRun = 18;

// What a run's key marker adds for a run with a sign.
constexpr std::size_t kSigned = 20;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSign(char c) { return c == '+' || c == '-'; }

}  // namespace

bool TextShapes::matches(const Shape& shape, std::string_view text, std::vector<std::uint64_t>& numbers) {
  // Equal lengths keep every read below inside the text. A run ends where
  // the next piece's bytes (no digits) or sign begin, or at the end of the
  // text, so a run of the right length is the text's whole run.
  if (text.size() != shape.length) return false;
  const char* at = text.data();
  const char* bytes = shape.between.data();
  for (const Piece& piece : shape.pieces) {
    // The bytes between runs are few; a call to memcmp costs more.
    for (const char* const end = bytes + piece.bytes; bytes < end; ++bytes, ++at) {
      if (*at != *bytes) return false;
    }
    if (piece.run == 0) break;
    std::uint64_t negative = 0;
    if (piece.sign) {
      if (!isSign(*at)) return false;
      negative = *at++ == '-';
    }
    std::uint64_t value = 0;
    for (const char* const end = at + piece.run; at < end; ++at) {
      const auto digit = static_cast<unsigned char>(*at) - unsigned{'0'};
      if (digit > 9) return false;
      value = value * 10 + digit;
    }
    numbers.push_back(piece.sign ? value * 2 + negative : value);
  }
  return true;
}

std::uint32_t TextShapes::split(std::string_view text, std::vector<std::uint64_t>& numbers) {
  const std::size_t firstNumber = numbers.size();
  if (last_ != kRaw) {
    if (matches(shapes_[last_], text, numbers)) return last_;
    numbers.resize(firstNumber);
  }

  // A run and its sign become two bytes of the key, so a key is at most
  // twice as long as its text.
  char shortKey[256];
  char* const key = 2 * text.size() <= sizeof shortKey ? shortKey : (key_.resize(2 * text.size()), key_.data());
  char* out = key;
  const char* at = text.data();
  const char* const end = at + text.size();
  while (true) {
    const char* const bytes = at;
    while (at < end && !isDigit(*at)) ++at;
    if (at == end) {
      std::memcpy(out, bytes, static_cast<std::size_t>(at - bytes));
      out += at - bytes;
      break;
    }
    const char* const run = at;
    std::uint64_t value = 0;  // wraps for runs too long, which are refused
    for (; at < end && isDigit(*at); ++at) value = value * 10 + static_cast<std::uint64_t>(*at - '0');
    const auto length = static_cast<std::size_t>(at - run);
    if (length > kMaxRun) {
      numbers.resize(firstNumber);
      return kRaw;
    }
    // Runs are maximal, so the byte before one, if in the text, is no digit.
    const bool sign = run > text.data() && isSign(run[-1]) && length <= kMaxSignedRun;
    const char* const bytesEnd = sign ? run - 1 : run;
    std::memcpy(out, bytes, static_cast<std::size_t>(bytesEnd - bytes));
    out += bytesEnd - bytes;
    const std::size_t marker = length + (sign ? kSigned : 0);
    *out++ = static_cast<char>('0' + marker / 10);
    *out++ = static_cast<char>('0' + marker % 10);
    numbers.push_back(sign ? value * 2 + (run[-1] == '-') : value);
  }
  const auto runCount = static_cast<std::uint32_t>(numbers.size() - firstNumber);
  if (runCount == 0) return kRaw;
  const std::string_view made(key, static_cast<std::size_t>(out - key));
  if (auto known = ids_.find(made); known != ids_.end()) return last_ = known->second;
  if (shapes_.size() == kMaxShapes) {
    numbers.resize(firstNumber);
    return kRaw;
  }
  return last_ = add(made, runCount);
}

std::uint32_t TextShapes::add(std::string_view key, std::uint32_t runs) {
  Shape shape{{}, {}, 0, runs};
  std::uint32_t bytes = 0;
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (!isDigit(key[i])) {
      shape.between += key[i];
      ++bytes;
      continue;
    }
    std::size_t marker = static_cast<std::size_t>(key[i] - '0') * 10 + static_cast<std::size_t>(key[i + 1] - '0');
    const bool sign = marker > kSigned;
    if (sign) marker -= kSigned;
    shape.pieces.push_back({bytes, static_cast<std::uint16_t>(marker), sign});
    shape.length += bytes + sign + marker;
    bytes = 0;
    ++i;
  }
  shape.pieces.push_back({bytes, 0, false});
  shape.length += bytes;
  const auto id = static_cast<std::uint32_t>(shapes_.size());
  shapes_.push_back(std::move(shape));
  ids_.emplace(key, id);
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
    std::uint64_t value = *numbers++;
    if (piece.sign) {
      *at++ = value & 1 ? '-' : '+';
      value >>= 1;
    }
    // The run's digits, leading zeros included, written from the right.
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
  last_ = kRaw;
}

}  // namespace pmwin
