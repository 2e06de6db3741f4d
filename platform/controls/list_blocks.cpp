#include "controls/list_blocks.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>

namespace pmwin {
namespace {

// Values of `width` bits (0 to 64) one after another in 64-bit words,
// low bits first; a value may straddle two words. Width 0 stores nothing
// and reads 0, which is how a block whose items all agree costs no bits.
// Both need a word after the last that holds bits: the writer writes each
// value's high part to the next word, zeros if it does not straddle, and
// the reader reads it, because whether a value straddles is hard to
// predict.
class BitWriter {
 public:
  explicit BitWriter(std::uint64_t* words) : words_(words) {}
  void write(std::uint64_t value, unsigned width) {
    if (width == 0) return;
    const std::size_t word = bit_ / 64;
    const unsigned offset = bit_ % 64;
    words_[word] |= value << offset;
    // value >> (64 - offset), also for offset 0.
    words_[word + 1] |= value >> 1 >> (63 - offset);
    bit_ += width;
  }

 private:
  std::uint64_t* words_;
  std::size_t bit_ = 0;
};

class BitReader {
 public:
  BitReader(const std::uint64_t* words, std::size_t bit) : words_(words), bit_(bit) {}
  std::uint64_t read(unsigned width) {
    if (width == 0) return 0;
    const std::size_t word = bit_ / 64;
    const unsigned offset = bit_ % 64;
    const std::uint64_t value = words_[word] >> offset | words_[word + 1] << 1 << (63 - offset);
    bit_ += width;
    return width == 64 ? value : value & ((std::uint64_t{1} << width) - 1);
  }

 private:
  const std::uint64_t* words_;
  std::size_t bit_;
};

// The smallest and the largest of `count` values, at least one: four of
// each kept apart, so that each comparison waits on one of a quarter of
// the values.
std::pair<std::uint64_t, std::uint64_t> bounds(const std::uint64_t* values, std::size_t count) {
  std::uint64_t low[4], high[4];
  std::fill(std::begin(low), std::end(low), values[0]);
  std::fill(std::begin(high), std::end(high), values[0]);
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    for (std::size_t j = 0; j < 4; ++j) {
      low[j] = std::min(low[j], values[i + j]);
      high[j] = std::max(high[j], values[i + j]);
    }
  }
  for (; i < count; ++i) {
    low[0] = std::min(low[0], values[i]);
    high[0] = std::max(high[0], values[i]);
  }
  return {*std::min_element(std::begin(low), std::end(low)), *std::max_element(std::begin(high), std::end(high))};
}

unsigned widthOf(std::uint64_t span) { return static_cast<unsigned>(std::bit_width(span)); }

std::size_t lengthSize(std::size_t length) {
  std::size_t bytes = 1;
  for (; length >= 0x80; length >>= 7) ++bytes;
  return bytes;
}

char* writeLength(char* out, std::size_t length) {
  for (; length >= 0x80; length >>= 7) *out++ = static_cast<char>((length & 0x7F) | 0x80);
  *out++ = static_cast<char>(length);
  return out;
}

const char* readLength(const char* in, std::size_t& length) {
  length = 0;
  for (unsigned shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(*in++);
    length |= static_cast<std::size_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) return in;
  }
}

// Where the numbers begin, and how many words the bits of the texts take;
// the raw texts start after them.
std::size_t numberBit(const PackedBlock& p) { return std::size_t{p.count} * p.shapeWidth; }
std::size_t bitWords(const PackedBlock& p) {
  return (numberBit(p) + std::size_t{p.numberCount} * p.numberWidth + 63) / 64;
}
const char* rawTexts(const PackedBlock& p) { return reinterpret_cast<const char*>(p.texts.get() + bitWords(p)); }

}  // namespace

void OpenBlock::insert(std::size_t k, std::string_view item, std::uintptr_t handle) {
  // Filling a list adds at the end, where nothing moves.
  if (k == count()) {
    text.append(item);
    starts.push_back(text.size());
    handles.push_back(handle);
    return;
  }
  const std::size_t at = starts[k];
  text.insert(at, item);
  starts.insert(starts.begin() + static_cast<std::ptrdiff_t>(k) + 1, at + item.size());
  for (std::size_t j = k + 2; j < starts.size(); ++j) starts[j] += item.size();
  handles.insert(handles.begin() + static_cast<std::ptrdiff_t>(k), handle);
}

void OpenBlock::erase(std::size_t k) {
  const std::size_t length = starts[k + 1] - starts[k];
  text.erase(starts[k], length);
  starts.erase(starts.begin() + static_cast<std::ptrdiff_t>(k) + 1);
  for (std::size_t j = k + 1; j < starts.size(); ++j) starts[j] -= length;
  handles.erase(handles.begin() + static_cast<std::ptrdiff_t>(k));
}

void OpenBlock::append(const OpenBlock& other, std::size_t from, std::size_t to) {
  const std::size_t end = text.size();
  text.append(other.text, other.starts[from], other.starts[to] - other.starts[from]);
  for (std::size_t j = from + 1; j <= to; ++j) starts.push_back(end + (other.starts[j] - other.starts[from]));
  handles.insert(handles.end(), other.handles.begin() + static_cast<std::ptrdiff_t>(from),
                 other.handles.begin() + static_cast<std::ptrdiff_t>(to));
}

void OpenBlock::truncate(std::size_t count) {
  text.resize(starts[count]);
  starts.resize(count + 1);
  handles.resize(count);
}

void OpenBlock::clear() {
  text.clear();
  starts.assign(1, 0);
  handles.clear();
}

void packTexts(std::span<const std::string_view> texts, TextShapes& shapes, std::vector<std::uint64_t>& numbers,
               PackedBlock& p) {
  p.count = static_cast<std::uint32_t>(texts.size());
  p.texts.reset();
  p.numberCount = 0;
  p.shapeBase = p.shapeWidth = p.numberWidth = 0;
  p.numberBase = 0;
  if (texts.empty()) return;

  std::size_t numberCount = 0;
  std::vector<std::uint32_t> ids(texts.size());
  std::size_t rawBytes = 0;
  std::uint32_t lowShape = UINT32_MAX, highShape = 0;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    const std::string_view text = texts[k];
    // Room for every run the text could have; a block's texts are alike,
    // so this seldom grows.
    const std::size_t room = numberCount + TextShapes::maxRuns(text.size());
    if (numbers.size() < room) numbers.resize(room + room / 2);
    const std::uint32_t shape = shapes.split(text, numbers.data() + numberCount);
    const std::uint32_t id = shape == TextShapes::kRaw ? 0 : shape + 1;
    if (id == 0) {
      rawBytes += lengthSize(text.size()) + text.size();
    } else {
      numberCount += shapes.runs(shape);
    }
    ids[k] = id;
    lowShape = std::min(lowShape, id);
    highShape = std::max(highShape, id);
  }
  p.shapeBase = lowShape;
  p.shapeWidth = static_cast<std::uint8_t>(widthOf(highShape - lowShape));
  p.numberCount = static_cast<std::uint32_t>(numberCount);
  if (numberCount != 0) {
    const auto [low, high] = bounds(numbers.data(), numberCount);
    p.numberBase = low;
    p.numberWidth = static_cast<std::uint8_t>(widthOf(high - low));
  }

  const std::size_t words = bitWords(p) + (rawBytes + 7) / 8;
  if (words == 0) return;
  p.texts = std::make_unique<std::uint64_t[]>(words + 1);  // the spare word
  BitWriter bits(p.texts.get());
  for (std::uint32_t id : ids) bits.write(id - p.shapeBase, p.shapeWidth);
  for (std::size_t i = 0; i < numberCount; ++i) bits.write(numbers[i] - p.numberBase, p.numberWidth);
  auto* raw = reinterpret_cast<char*>(p.texts.get() + bitWords(p));
  for (std::size_t k = 0; k < texts.size(); ++k) {
    if (ids[k] != 0) continue;
    raw = writeLength(raw, texts[k].size());
    std::memcpy(raw, texts[k].data(), texts[k].size());
    raw += texts[k].size();
  }
}

void packHandles(const std::uintptr_t* handles, PackedBlock& p) {
  p.handles.reset();
  p.firstHandle = p.count ? handles[0] : 0;
  p.deltaBase = 0;
  p.deltaWidth = 0;
  if (p.count < 2) return;
  // Differences taken modulo 2^64 and ordered as signed values, so that
  // handles that go down as well as up pack as tightly.
  std::int64_t lowDelta = std::numeric_limits<std::int64_t>::max(),
               highDelta = std::numeric_limits<std::int64_t>::min();
  for (std::size_t k = 1; k < p.count; ++k) {
    const auto delta = static_cast<std::int64_t>(std::uint64_t{handles[k]} - handles[k - 1]);
    lowDelta = std::min(lowDelta, delta);
    highDelta = std::max(highDelta, delta);
  }
  p.deltaBase = static_cast<std::uint64_t>(lowDelta);
  p.deltaWidth = static_cast<std::uint8_t>(widthOf(static_cast<std::uint64_t>(highDelta) - p.deltaBase));
  if (p.deltaWidth == 0) return;
  const std::size_t words = ((p.count - 1) * std::size_t{p.deltaWidth} + 63) / 64;
  p.handles = std::make_unique<std::uint64_t[]>(words + 1);  // the spare word
  BitWriter bits(p.handles.get());
  for (std::size_t k = 1; k < p.count; ++k) {
    bits.write(std::uint64_t{handles[k]} - handles[k - 1] - p.deltaBase, p.deltaWidth);
  }
}

PackedBlock pack(const OpenBlock& block, std::size_t from, std::size_t to, TextShapes& shapes,
                 std::vector<std::uint64_t>& numbers) {
  std::vector<std::string_view> texts(to - from);
  for (std::size_t k = from; k < to; ++k) texts[k - from] = block.item(k);
  PackedBlock p;
  packTexts(texts, shapes, numbers, p);
  packHandles(block.handles.data() + from, p);
  return p;
}

void unpackTexts(const PackedBlock& p, const TextShapes& shapes, OpenBlock& out) {
  if (p.count == 0) return;
  // The texts' whole length first, so that the text grows once, with the
  // room that join() writes past a text's end.
  std::size_t total = 0;
  BitReader ids(p.texts.get(), 0);
  const char* raw = rawTexts(p);
  // A block of texts of one shape, as a list of the editor's lines is
  // made of, needs no count.
  if (p.shapeWidth == 0 && p.shapeBase != 0) {
    total = std::size_t{p.count} * shapes.length(p.shapeBase - 1);
  } else {
    for (std::uint32_t k = 0; k < p.count; ++k) {
      const auto id = static_cast<std::uint32_t>(ids.read(p.shapeWidth) + p.shapeBase);
      if (id == 0) {
        std::size_t length = 0;
        raw = readLength(raw, length) + length;
        total += length;
      } else {
        total += shapes.length(id - 1);
      }
    }
  }
  const std::size_t first = out.text.size();
  out.text.resize(first + total + 8);
  char* const begin = out.text.data();
  char* at = begin + first;
  ids = BitReader(p.texts.get(), 0);
  BitReader numbers(p.texts.get(), numberBit(p));
  raw = rawTexts(p);
  std::vector<std::uint64_t> values;
  for (std::uint32_t k = 0; k < p.count; ++k) {
    const auto id = static_cast<std::uint32_t>(ids.read(p.shapeWidth) + p.shapeBase);
    if (id == 0) {
      std::size_t length = 0;
      raw = readLength(raw, length);
      std::memcpy(at, raw, length);
      raw += length;
      at += length;
    } else {
      const std::uint32_t runs = shapes.runs(id - 1);
      if (values.size() < runs) values.resize(runs);
      for (std::uint32_t r = 0; r < runs; ++r) values[r] = numbers.read(p.numberWidth) + p.numberBase;
      at = shapes.join(id - 1, values.data(), at);
    }
    out.starts.push_back(static_cast<std::size_t>(at - begin));
  }
  out.text.resize(first + total);
}

void unpackHandles(const PackedBlock& p, std::vector<std::uintptr_t>& out) {
  if (p.count == 0) return;
  const std::size_t first = out.size();
  out.resize(first + p.count);
  std::uintptr_t* handle = out.data() + first;
  handle[0] = static_cast<std::uintptr_t>(p.firstHandle);
  if (p.deltaWidth == 0) {
    for (std::uint32_t k = 1; k < p.count; ++k) handle[k] = static_cast<std::uintptr_t>(handle[k - 1] + p.deltaBase);
    return;
  }
  BitReader deltas(p.handles.get(), 0);
  for (std::uint32_t k = 1; k < p.count; ++k) {
    handle[k] = static_cast<std::uintptr_t>(handle[k - 1] + deltas.read(p.deltaWidth) + p.deltaBase);
  }
}

std::string firstText(const PackedBlock& p, const TextShapes& shapes) {
  std::string text;
  const auto id = static_cast<std::uint32_t>(BitReader(p.texts.get(), 0).read(p.shapeWidth) + p.shapeBase);
  if (id == 0) {
    std::size_t length = 0;
    const char* raw = readLength(rawTexts(p), length);
    return std::string(raw, length);
  }
  std::vector<std::uint64_t> values(shapes.runs(id - 1));
  BitReader numbers(p.texts.get(), numberBit(p));
  for (std::uint64_t& value : values) value = numbers.read(p.numberWidth) + p.numberBase;
  shapes.join(id - 1, values.data(), text);
  return text;
}

}  // namespace pmwin
