#include "controls/list_shapes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace pmwin {
namespace {

// Shapes are forgotten only when the list empties, so a list of unrelated
// texts would otherwise grow the table with every insert; beyond this many
// shapes, texts of new shapes are kept as raw bytes.
constexpr std::size_t kMaxShapes = 4096;

// "00" to "99": digits are put back two at a time, as saving a large object
// reads every text back.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// The longest digit run whose value always fits 64 bits, and the longest
// that still fits with the sign's bit beside it.
constexpr std::size_t kMaxRun = 19;
constexpr std::size_t kMaxSignedRun = 18;

// What a run's key marker adds for a run with a sign.
constexpr std::size_t kSigned = 20;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSign(char c) { return c == '+' || c == '-'; }

// Eight bytes of text as one value, the first byte lowest.
std::uint64_t load(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, 8);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

constexpr std::uint64_t kEach(std::uint8_t byte) { return 0x0101010101010101u * byte; }

// The value of eight digits' low halves, the first in the lowest byte:
// pairs of digits, then pairs of pairs, then of fours, each joined by one
// multiply.
std::uint64_t eightDigits(std::uint64_t word) {
  word = (word * (10 * 256 + 1)) >> 8;
  word = ((word & 0x00FF00FF00FF00FFu) * (100 * 65536 + 1)) >> 16;
  return ((word & 0x0000FFFF0000FFFFu) * (10000 * (std::uint64_t{1} << 32) + 1)) >> 32;
}

}  // namespace

bool TextShapes::matches(const Shape& shape, std::string_view text, std::uint64_t* numbers) {
  // A run ends where the next piece's bytes (no digits) or sign begin, or
  // at the end of the text, so a text of the right length that passes the
  // tests of every word has the shape.
  if (text.size() != shape.length) return false;
  // A shorter text is read from a copy padded to one word.
  char padded[8] = {};
  const char* t = text.data();
  if (text.size() < 8) t = static_cast<const char*>(std::memcpy(padded, t, text.size()));
  // The second test of a word counts only where the first passes: a byte
  // that passes it is small enough that adding to it carries into no other.
  std::uint64_t wrong = 0;
  for (const Word& w : shape.words) {
    const std::uint64_t word = load(t + w.at);
    wrong |= ((word & w.mask) ^ w.fixed) | (((word + w.add) & w.high) ^ (w.high & kEach(0x30)));
  }
  if (wrong != 0) return false;
  for (const Run& run : shape.digits) {
    std::uint64_t value = 0;
    if (run.length <= 8) {
      value = eightDigits((load(t + run.at) << run.shift) & run.keep);
    } else {
      for (std::size_t i = 0; i < run.length; ++i) value = value * 10 + static_cast<std::uint64_t>(t[run.at + i] - '0');
    }
    // '+' is 0x2B, '-' 0x2D.
    if (run.sign != kNoSign) value = value * 2 + ((static_cast<unsigned char>(t[run.sign]) >> 2) & 1);
    *numbers++ = value;
  }
  return true;
}

void TextShapes::prepareMatching(Shape& shape) {
  // What each byte of a text of the shape is, padded to at least a word.
  enum Kind : char { kPadding, kFixed, kDigit, kSign };
  const std::size_t size = std::max<std::size_t>(shape.length, 8);
  std::string kinds(size, kPadding);
  std::string bytes(size, '\0');
  std::size_t at = 0;
  const char* between = shape.between.data();
  for (const Piece& piece : shape.pieces) {
    std::memcpy(&bytes[at], between, piece.bytes);
    std::memset(&kinds[at], kFixed, piece.bytes);
    between += piece.bytes;
    at += piece.bytes;
    if (piece.run == 0) break;
    std::size_t sign = kNoSign;
    if (piece.sign) {
      sign = at;
      kinds[at++] = kSign;
    }
    std::memset(&kinds[at], kDigit, piece.run);
    const std::size_t end = at + piece.run;
    if (piece.run <= 8) {
      // The word ending at the run's end, or the first word for a run that
      // ends within it.
      const std::size_t word = std::max<std::size_t>(end, 8) - 8;
      const auto shift = static_cast<std::uint32_t>(8 * (word + 8 - end));
      const std::uint64_t top = ~std::uint64_t{0} << (8 * (8 - piece.run));
      shape.digits.push_back({word, sign, top & kEach(0x0F), piece.run, shift});
    } else {
      shape.digits.push_back({at, sign, 0, piece.run, 0});
    }
    at = end;
  }
  for (std::size_t i = 0; i < size; i += 8) {
    Word w{0, 0, 0, 0, std::min(i, size - 8)};
    for (std::size_t b = 8; b-- > 0;) {
      // Byte b's part of each, the last byte highest.
      std::uint64_t fixed = 0, mask = 0, add = 0, high = 0;
      switch (kinds[w.at + b]) {
        case kPadding: break;
        case kFixed:
          fixed = static_cast<unsigned char>(bytes[w.at + b]);
          mask = 0xFF;
          break;
        case kDigit:  // 0x30 to 0x3F pass the mask; of them only 0x30 to 0x39 still start with 3 when 6 is added
          fixed = 0x30, mask = 0xF0, add = 0x06, high = 0xF0;
          break;
        case kSign:  // 0x29 0x2B 0x2D 0x2F pass the mask; of them only 0x2B 0x2D give 0x30 0x32 when 5 is added
          fixed = 0x29, mask = 0xF9, add = 0x05, high = 0xFC;
          break;
      }
      w.fixed = w.fixed << 8 | fixed;
      w.mask = w.mask << 8 | mask;
      w.add = w.add << 8 | add;
      w.high = w.high << 8 | high;
    }
    shape.words.push_back(w);
  }
}

std::uint32_t TextShapes::split(std::string_view text, std::uint64_t* numbers) {
  if (last_ != kRaw && matches(shapes_[last_], text, numbers)) return last_;

  // A run and its sign become two bytes of the key, so a key is at most
  // twice as long as its text.
  char shortKey[256];
  char* const key = 2 * text.size() <= sizeof shortKey ? shortKey : (key_.resize(2 * text.size()), key_.data());
  char* out = key;
  std::uint32_t runs = 0;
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
    if (length > kMaxRun) return kRaw;
    // Runs are maximal, so the byte before one, if in the text, is no digit.
    const bool sign = run > text.data() && isSign(run[-1]) && length <= kMaxSignedRun;
    const char* const bytesEnd = sign ? run - 1 : run;
    std::memcpy(out, bytes, static_cast<std::size_t>(bytesEnd - bytes));
    out += bytesEnd - bytes;
    const std::size_t marker = length + (sign ? kSigned : 0);
    *out++ = static_cast<char>('0' + marker / 10);
    *out++ = static_cast<char>('0' + marker % 10);
    numbers[runs++] = sign ? value * 2 + (run[-1] == '-') : value;
  }
  if (runs == 0) return kRaw;
  const std::string_view made(key, static_cast<std::size_t>(out - key));
  if (auto known = ids_.find(made); known != ids_.end()) return last_ = known->second;
  if (shapes_.size() == kMaxShapes) return kRaw;
  return last_ = add(made, runs);
}

std::uint32_t TextShapes::add(std::string_view key, std::uint32_t runs) {
  Shape shape{{}, {}, 0, runs, {}, {}};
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
  prepareMatching(shape);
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
    std::uint32_t d = piece.run;
    for (; d >= 2; d -= 2) {
      std::memcpy(at + d - 2, kDigitPairs.data() + 2 * (value % 100), 2);
      value /= 100;
    }
    if (d == 1) at[0] = static_cast<char>('0' + value % 10);
    at += piece.run;
  }
}

void TextShapes::clear() {
  shapes_.clear();
  ids_.clear();
  last_ = kRaw;
}

}  // namespace pmwin
