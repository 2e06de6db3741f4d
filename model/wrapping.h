// Integer helpers for coordinate arithmetic: 32-bit sums that wrap as the
// machine's two's-complement arithmetic does (signed overflow is undefined in
// C++), and truncation of a fractional result toward zero that saturates
// instead of overflowing (only pathological input reaches the limits).
#pragma once

#include <cmath>
#include <cstdint>

inline std::int32_t addWrapped(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

inline std::int32_t truncateToInt32(double value) {
  // fmin/fmax also turn a NaN into a limit, so the conversion is always defined.
  value = std::fmax(std::fmin(value, 2147483647.0), -2147483648.0);
  return static_cast<std::int32_t>(value);
}
