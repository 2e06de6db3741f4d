// Scalar types and the two geometry records that every layer of the desktop
// interface shares. Kept free of Qt so that the model library can use them.
#pragma once

#include <cstdint>

using CHAR = char;
using UCHAR = unsigned char;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;

// Truth values are 32 bits wide: TRUE is 1, FALSE is 0.
using BOOL = std::uint32_t;
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// A point in window coordinates: origin at the lower-left pixel, y upward.
struct POINTL {
  LONG x;
  LONG y;
};

// A rectangle in window coordinates; xRight and yTop lie just outside it, so
// a window's own rectangle has xRight = width and yTop = height.
struct RECTL {
  LONG xLeft;
  LONG yBottom;
  LONG xRight;
  LONG yTop;
};
