// Integer helpers for coordinate arithmetic: 32-bit sums that wrap as the
// machine's two's-complement arithmetic does (signed overflow is undefined in
// C++), and truncation of a fractional result toward zero that saturates
// instead of overflowing (only pathological input reaches the limits).
#pragma once

#include <cstdint>

inline std::int32_t addWrapped(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

inline std::int32_t truncateToInt32(double value) {
  // The conversion truncates toward zero; it is defined only for values
  // whose truncation fits, so the rare others (and NaN) are settled first.
  if (value > -2147483649.0 && value < 2147483648.0) [[likely]]
    return static_cast<std::int32_t>(value);
  if (value > 0) return INT32_MAX;
  if (value < 0) return INT32_MIN;
  return 0;
}
