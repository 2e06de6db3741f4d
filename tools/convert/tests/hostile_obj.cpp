#include "tools/convert/tests/hostile_obj.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>

namespace {

// The C++ library's hash of 8 bytes (MurmurHash2, 64-bit) run backwards:
// every step, a multiplication by an odd number or an exclusive-or with a
// shift of more than half the word, has an inverse.
constexpr std::uint64_t kMul = 0xc6a4a7935bd1e995ull;
constexpr std::uint64_t kSeed = 0xc70f6907ull;

constexpr std::uint64_t inverseOf(std::uint64_t odd) {
  std::uint64_t inverse = odd;  // right in 3 bits; each step doubles them
  for (int i = 0; i < 5; ++i) inverse *= 2 - odd * inverse;
  return inverse;
}

constexpr std::uint64_t shiftMix(std::uint64_t v) { return v ^ (v >> 47); }

std::uint64_t bytesWithHash(std::uint64_t hash) {
  const std::uint64_t inverse = inverseOf(kMul);
  const std::uint64_t start = kSeed ^ (8 * kMul);
  const std::uint64_t mixed = shiftMix(shiftMix(hash) * inverse);
  const std::uint64_t data = (mixed * inverse) ^ start;
  return shiftMix(data * inverse) * inverse;
}

constexpr std::uint64_t kZFactor = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kSharedHash = 0x5EED5EED5EED5EEDull;

void appendNumber(std::string* text, double value) {
  char number[32];
  *text += std::string_view(number, std::to_chars(number, number + sizeof number, value).ptr);
}

}  // namespace

std::string sameHashObj(std::size_t points) {
  // x counts up, y is 0 (whose hash is 0, whatever its factor), and z makes
  // up the rest.
  std::string text;
  const std::hash<double> hash;
  std::size_t made = 0;
  for (double x = 1; made < points; ++x) {
    const double z = std::bit_cast<double>(bytesWithHash((kSharedHash ^ hash(x)) * inverseOf(kZFactor)));
    if (!std::isfinite(z) || z == 0) continue;
    text += "v ";
    appendNumber(&text, x);
    text += " 0 ";
    appendNumber(&text, z);
    text += '\n';
    ++made;
  }
  for (std::size_t first = 1; first + 2 <= points; first += 3)
    text += "f " + std::to_string(first) + " " + std::to_string(first + 1) + " " + std::to_string(first + 2) + "\n";
  return text;
}
