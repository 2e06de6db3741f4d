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

// "00" to "99": the digits of runs longer than a word are put back two at
// a time.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// "0000" to "9999" as text, the first digit in the lowest byte; 40 KB.
constexpr std::array<std::uint32_t, 10000> kFourDigits = [] {
  std::array<std::uint32_t, 10000> texts{};
  for (std::uint32_t i = 0; i < 10000; ++i) {
    texts[i] = (0x30 + i / 1000) | (0x30 + i / 100 % 10) << 8 | (0x30 + i / 10 % 10) << 16 | (0x30 + i % 10) << 24;
  }
  return texts;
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

void store(char* bytes, std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  std::memcpy(bytes, &word, 8);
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

// The eight decimal digits of a value below 10^8, leading zeros included,
// as text, the first in the lowest byte, from two table entries: a table
// read waits far less than splitting the value by multiplies, and saving a
// large object reads every text back, six runs per line. Most numbers in
// list texts have at most four digits and skip the division.
std::uint64_t eightDigitsText(std::uint64_t value) {
  if (value < 10000) return std::uint64_t{kFourDigits[value]} << 32 | kFourDigits[0];
  return std::uint64_t{kFourDigits[value % 10000]} << 32 | kFourDigits[value / 10000];
}

// What each byte of a text of a shape is.
enum ByteKind : char { kPadding, kFixed, kDigit, kSignByte };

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
      kinds[at++] = kSignByte;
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
        case kSignByte:  // 0x29 0x2B 0x2D 0x2F pass the mask; of them only 0x2B 0x2D give 0x30 0x32 when 5 is added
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
  prepareJoining(shape, bytes, kinds);
}

void TextShapes::prepareJoining(Shape& shape, const std::string& bytes, const std::string& kinds) {
  const std::size_t words = (shape.length + 7) / 8;
  std::string fixed(words * 8, '\0');
  for (std::size_t i = 0; i < shape.length; ++i) {
    if (kinds[i] == kFixed) fixed[i] = bytes[i];
  }
  // The parts of each word, in the order of the runs.
  std::vector<std::vector<Part>> parts(words);
  // The bytes [from, to) of a value whose first byte would go to `base`
  // (before the text's start for a run that ends within its first word).
  auto put = [&](Part::Kind kind, std::uint32_t run, std::int64_t base, std::size_t from, std::size_t to,
                 std::size_t sign) {
    for (std::size_t word = from / 8; word * 8 < to; ++word) {
      const std::int64_t offset = base - static_cast<std::int64_t>(word * 8);
      std::uint64_t mask = 0;
      for (std::size_t b = std::max(from, word * 8); b < std::min(to, word * 8 + 8); ++b) {
        mask |= std::uint64_t{0xFF} << (8 * (b - word * 8));
      }
      parts[word].push_back({kind, static_cast<std::uint8_t>(offset > 0 ? 8 * offset : 0),
                             static_cast<std::uint8_t>(offset < 0 ? -8 * offset : 0), static_cast<std::uint8_t>(sign),
                             run, mask});
    }
  };
  for (std::uint32_t r = 0; r < shape.digits.size(); ++r) {
    const Run& run = shape.digits[r];
    if (run.length > 8) {
      shape.longRuns.push_back(r);
      continue;
    }
    // The run ends where the word that matches() reads it from, shifted,
    // ends; eightDigitsText() puts the digits at the top of its 8 bytes.
    const std::size_t end = run.at + 8 - run.shift / 8;
    const std::int64_t base = static_cast<std::int64_t>(end) - 8;
    if (run.sign == kNoSign) {
      put(Part::kDigits, r, base, end - run.length, end, 0);
    } else if (run.length < 8) {
      put(Part::kSignAndDigits, r, base, run.sign, end, 8 * (7 - run.length));
    } else {
      put(Part::kSign, r, static_cast<std::int64_t>(run.sign), run.sign, run.sign + 1, 0);
      put(Part::kSignedDigits, r, base, end - run.length, end, 0);
    }
  }
  for (std::size_t word = 0; word < words; ++word) {
    std::uint64_t value;
    std::memcpy(&value, &fixed[word * 8], 8);
    if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap64(value);
    shape.outWords.push_back({value, static_cast<std::uint32_t>(parts[word].size())});
    shape.parts.insert(shape.parts.end(), parts[word].begin(), parts[word].end());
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
  Shape shape{{}, {}, 0, runs, {}, {}, {}, {}, {}};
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

char* TextShapes::join(std::uint32_t shape, const std::uint64_t* numbers, char* out) const {
  const Shape& s = shapes_[shape];
  const Part* part = s.parts.data();
  char* at = out;
  for (const OutWord& w : s.outWords) {
    std::uint64_t word = w.fixed;
    for (const Part* const end = part + w.parts; part != end; ++part) {
      const std::uint64_t value = numbers[part->run];
      // '+' is 0x2B, '-' 0x2D.
      const std::uint64_t sign = 0x2B + 2 * (value & 1);
      std::uint64_t bytes = sign;
      switch (part->kind) {
        case Part::kDigits: bytes = eightDigitsText(value); break;
        case Part::kSignAndDigits:
          bytes = (eightDigitsText(value >> 1) & ~(std::uint64_t{0xFF} << part->sign)) | sign << part->sign;
          break;
        case Part::kSignedDigits: bytes = eightDigitsText(value >> 1); break;
        case Part::kSign: break;
      }
      word |= ((bytes << part->left) >> part->right) & part->mask;
    }
    store(at, word);
    at += 8;
  }
  for (std::uint32_t r : s.longRuns) {
    const Run& run = s.digits[r];
    std::uint64_t value = numbers[r];
    if (run.sign != kNoSign) {
      out[run.sign] = value & 1 ? '-' : '+';
      value >>= 1;
    }
    // The digits, leading zeros included, written from the right.
    char* const digitsAt = out + run.at;
    std::uint32_t d = run.length;
    for (; d >= 2; d -= 2) {
      std::memcpy(digitsAt + d - 2, kDigitPairs.data() + 2 * (value % 100), 2);
      value /= 100;
    }
    if (d == 1) digitsAt[0] = static_cast<char>('0' + value % 10);
  }
  return out + s.length;
}

void TextShapes::join(std::uint32_t shape, const std::uint64_t* numbers, std::string& out) const {
  const std::size_t start = out.size();
  out.resize(start + length(shape) + 8);
  out.resize(static_cast<std::size_t>(join(shape, numbers, out.data() + start) - out.data()));
}

void TextShapes::clear() {
  shapes_.clear();
  ids_.clear();
  last_ = kRaw;
}

}  // namespace pmwin
