#include "tools/convert/obj_export.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <vector>

#include "model/object_file.h"
#include "model/object_file_columns.h"
#include "model/safe_write.h"

namespace {

// Numbers every distinct point from 1 in the order of first use. An open
// addressing table of the points themselves: the standard unordered_map
// costs an allocation per point, which on a million-line object would
// outweigh all the rest of the conversion.
class PointNumbers {
 public:
  // The point's number, and whether it was new.
  std::pair<std::uint32_t, bool> numberOf(std::int32_t x, std::int32_t y, std::int32_t z) {
    if (2 * (count_ + 1) > slots_.size()) grow();
    std::size_t at = hash(x, y, z) & (slots_.size() - 1);
    while (slots_[at].number != 0) {
      const Slot& s = slots_[at];
      if (s.x == x && s.y == y && s.z == z) return {s.number, false};
      at = (at + 1) & (slots_.size() - 1);
    }
    slots_[at] = {x, y, z, ++count_};
    return {count_, true};
  }

 private:
  struct Slot {
    std::int32_t x, y, z;
    std::uint32_t number;  // 0: empty
  };

  static std::size_t hash(std::int32_t x, std::int32_t y, std::int32_t z) {
    std::uint64_t h = static_cast<std::uint32_t>(x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE3D27D4EB4Full;
    h ^= static_cast<std::uint32_t>(z) * 0x165667B19E3779F9ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }

  void grow() {
    std::vector<Slot> old(slots_.empty() ? 1024 : slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& s : old) {
      if (s.number == 0) continue;
      std::size_t at = hash(s.x, s.y, s.z) & (slots_.size() - 1);
      while (slots_[at].number != 0) at = (at + 1) & (slots_.size() - 1);
      slots_[at] = s;
    }
  }

  std::vector<Slot> slots_;
  std::uint32_t count_ = 0;
};

// Collects text and writes it in large blocks.
class BlockWriter {
 public:
  explicit BlockWriter(int fd) : fd_(fd), buffer_(1 << 18) {}

  // Room for one statement of up to kStatement characters.
  static constexpr std::size_t kStatement = 64;
  char* reserve() {
    if (used_ + kStatement > buffer_.size() && !flush()) return nullptr;
    return buffer_.data() + used_;
  }
  void commit(char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }
  bool flush() {
    const bool ok = writeAll(fd_, buffer_.data(), used_);
    used_ = 0;
    return ok;
  }

 private:
  int fd_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

char* put(char* out, const char* text) {
  const std::size_t length = std::strlen(text);
  std::memcpy(out, text, length);
  return out + length;
}

template <typename Number>
char* putNumber(char* out, Number value) {
  return std::to_chars(out, out + 24, value).ptr;
}

}  // namespace

bool exportObj(int fd, const WireObject* object) {
  BlockWriter writer(fd);
  char* out = writer.reserve();
  out = put(out, "# praxolin-convert\n# lnz-header ");
  char header[OBJECT_HEADER_SIZE];
  objfile::formatHeader(object->header, header);
  out = put(std::copy_n(header, objfile::kHeaderTextLength, out), "\n");
  writer.commit(out);

  // The points first, since an element may only use points defined before
  // it; the lines' numbers are kept for the second pass.
  PointNumbers numbers;
  std::vector<std::uint32_t> ends;
  for (const WireLine* line = object->head; line; line = line->next) {
    const LineRecord& r = line->line;
    for (const auto [x, y, z] : {std::array{r.x1, r.y1, r.z1}, std::array{r.x2, r.y2, r.z2}}) {
      const auto [number, isNew] = numbers.numberOf(x, y, z);
      ends.push_back(number);
      if (!isNew) continue;
      if (!(out = writer.reserve())) return false;
      out = put(out, "v ");
      out = putNumber(out, x);
      *out++ = ' ';
      out = putNumber(out, y);
      *out++ = ' ';
      out = putNumber(out, z);
      *out++ = '\n';
      writer.commit(out);
    }
  }
  for (std::size_t i = 0; i < ends.size(); i += 2) {
    if (!(out = writer.reserve())) return false;
    out = put(out, "l ");
    out = putNumber(out, ends[i]);
    *out++ = ' ';
    out = putNumber(out, ends[i + 1]);
    *out++ = '\n';
    writer.commit(out);
  }
  return writer.flush();
}
