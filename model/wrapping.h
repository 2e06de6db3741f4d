// Integer helpers for coordinate arithmetic: 32-bit sums that wrap as the
// machine's two's-complement arithmetic does (signed overflow is undefined in
// C++), and truncation of a fractional result toward zero that saturates
// instead of overflowing (only pathological input reaches the limits).
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

inline std::int32_t addWrapped(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The conversion truncates toward zero; in C++ it is defined only for values
// whose truncation fits, so the rare others (and NaN) are settled apart.
inline std::int32_t saturateToInt32(double value) {
  if (value > -2147483649.0 && value < 2147483648.0) return static_cast<std::int32_t>(value);
  if (value > 0) return INT32_MAX;
  if (value < 0) return INT32_MIN;
  return 0;
}

inline std::int32_t truncateToInt32(double value) {
#if defined(__SSE2__)
  // The processor's truncating conversion answers INT32_MIN for anything
  // out of range, so one comparison finds the rare value to settle apart.
  const std::int32_t result = _mm_cvttsd_si32(_mm_set_sd(value));
  if (result != INT32_MIN) [[likely]]
    return result;
#endif
  return saturateToInt32(value);
}
