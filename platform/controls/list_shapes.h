// Texts of list items taken apart into a shape and numbers, and put back
// together byte for byte. A list of a million items holds texts that differ
// only in their numbers ("( +0123, -0456, ... )"), so each distinct rest
// (the shape) is kept once per list and an item keeps only its shape's id
// and the values of its digit runs.
// Internal to the layer.
#pragma once

#ifndef PLATFORM_INTERNALS
#error "internal to the desktop layer: include its public calls from platform/include/platform"
#endif

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pmwin {

class TextShapes {
 public:
  // What split() returns for a text kept as raw bytes instead.
  static constexpr std::uint32_t kRaw = UINT32_MAX;

  // Splits `text` at its maximal runs of decimal digits. A '+' or '-'
  // right before a run of at most 18 digits belongs to the run, so that
  // texts that differ only in their signs share a shape. Returns the id of
  // its shape (the bytes between the runs, each run's length, leading
  // zeros included, and whether it has a sign) and writes each run's value
  // to `numbers`, for a run with a sign twice its value plus 1 for '-'.
  // `numbers` has room for maxRuns(text.size()) values. Returns kRaw, and
  // may have written some values, for a text without digits, with a run
  // too long for 64 bits, or of a new shape when the table is full.
  std::uint32_t split(std::string_view text, std::uint64_t* numbers);

  // The most runs a text of `length` bytes can have.
  static std::size_t maxRuns(std::size_t length) { return (length + 1) / 2; }

  // How many numbers a text of `shape` has.
  std::uint32_t runs(std::uint32_t shape) const { return shapes_[shape].runs; }

  // How long the texts of `shape` are.
  std::size_t length(std::uint32_t shape) const { return shapes_[shape].length; }

  // Writes the text of `shape` with the values `numbers` (runs(shape) of
  // them) to `out`, which has room for length(shape) + 8 bytes: digits are
  // written a word at a time. Returns the end of the text.
  char* join(std::uint32_t shape, const std::uint64_t* numbers, char* out) const;
  // The same, appended to `out`.
  void join(std::uint32_t shape, const std::uint64_t* numbers, std::string& out) const;

  // Forgets every shape; only when no item refers to one any more.
  void clear();

 private:
  // The bytes before a digit run, the run's length and whether a sign
  // comes first; a shape's last piece has the bytes after its last run
  // and length 0.
  struct Piece {
    std::uint32_t bytes;
    std::uint16_t run;
    bool sign;
  };
  // The tests that one 8-byte word of a text (bytes from `at` on, the
  // first lowest) passes when the text has the shape. The word masked with
  // `mask` is `fixed`: the bytes between runs whole, and the high bits
  // that digits (0x30 to 0x3F) and signs ('+' '-' and ')' '/') share. The
  // word plus `add`, masked with `high`, has 0x30 in each masked byte:
  // that leaves '0' to '9' of the digits and '+' '-' of the signs.
  struct Word {
    std::uint64_t fixed;
    std::uint64_t mask;
    std::uint64_t add;
    std::uint64_t high;
    std::size_t at;
  };
  // A run's digits as read from a text already tested: the 8 bytes from
  // `at`, shifted left by `shift`, hold the digits of a run of at most 8
  // at the top, and `keep` keeps their low halves; a longer run is read a
  // byte at a time from `at`.
  struct Run {
    std::size_t at;
    std::size_t sign;  // where the sign is; kNoSign for a run without one
    std::uint64_t keep;
    std::uint32_t length;
    std::uint32_t shift;
  };
  // How join() writes a text: 8 bytes at a time, each word its bytes
  // between runs (`fixed`, zeros where digits and signs go) with the parts
  // of runs and signs that fall in it put in, then stored once. Putting a
  // word together and storing it, never reading back bytes just stored,
  // keeps the processor from waiting on its own stores. Runs longer than
  // a word are written a byte at a time after the words.
  struct Part {
    // A run's digits; with its sign put in where the 8 digits of a run of
    // at most 7 have a leading zero (`sign` bits from the bottom); or a
    // sign on its own, before a run of 8.
    enum Kind : std::uint8_t { kDigits, kSignAndDigits, kSignedDigits, kSign } kind;
    std::uint8_t left;   // the value (8 digits, or the sign's byte) shifted left,
    std::uint8_t right;  // then right, by these many bits
    std::uint8_t sign;
    std::uint32_t run;   // its index among the shape's runs
    std::uint64_t mask;  // the bytes of the word it puts in
  };
  struct OutWord {
    std::uint64_t fixed;
    std::uint32_t parts;  // how many; they follow those of the words before
  };
  static constexpr std::size_t kNoSign = SIZE_MAX;
  struct Shape {
    std::string between;  // the bytes between the runs, one after another
    std::vector<Piece> pieces;
    std::size_t length;  // of its texts
    std::uint32_t runs;
    std::vector<Word> words;
    std::vector<Run> digits;
    std::vector<OutWord> outWords;
    std::vector<Part> parts;
    std::vector<std::uint32_t> longRuns;  // indexes of the runs longer than a word
  };
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };

  // Whether `text` has `shape`; writes its numbers to `numbers` if so.
  static bool matches(const Shape& shape, std::string_view text, std::uint64_t* numbers);
  std::uint32_t add(std::string_view key, std::uint32_t runs);
  // The words and runs by which matches() reads a text of `shape`, and
  // those by which join() writes one.
  static void prepareMatching(Shape& shape);
  static void prepareJoining(Shape& shape, const std::string& bytes, const std::string& kinds);

  std::vector<Shape> shapes_;
  // Shapes by key: the text with each digit run and its sign replaced by
  // two digits, the run's length, plus 20 for a run with a sign. The bytes
  // between runs hold no digits, so equal keys mean equal shapes.
  std::unordered_map<std::string, std::uint32_t, KeyHash, std::equal_to<>> ids_;
  // The shape found last: a list is mostly filled with texts of one shape,
  // and matching a text against a shape costs less than making its key.
  std::uint32_t last_ = kRaw;
  std::string key_;  // split()'s scratch for long texts, kept to keep its capacity
};

}  // namespace pmwin
