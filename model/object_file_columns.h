// The fixed columns of the object-file format, shared by its reader, its
// writers and their tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "model/wire_object.h"

namespace objfile {

// Header settings: first column and width of each number field.
struct FieldColumns {
  int column;
  int width;
};
constexpr FieldColumns kSettingColumns[9] = {{0, 2},  {3, 4},  {8, 4},  {13, 4}, {18, 2},
                                             {21, 2}, {24, 2}, {27, 2}, {30, 1}};
constexpr int kFlagColumn = 32;
constexpr int kHeaderTextLength = 34;  // the header without its CR LF

// Line records: six coordinates of six columns each, at these columns.
constexpr int kCoordinateColumns[6] = {0, 7, 14, 21, 28, 35};
constexpr int kCoordinateWidth = 6;

// Reads one number field by itself, as if the character after its last
// column ended the text:
//   field  := white* sign? digit* (anything)
//   white  := ' ' | '\t' | '\n' | '\v' | '\f' | '\r'
//   sign   := '+' | '-'
// A field without digits reads as 0. A value beyond 32 bits (never in a
// file's six-column fields) saturates instead of overflowing. The editor's
// line texts use the same grammar.
inline std::int32_t parseField(const char* text, int width) {
  int i = 0;
  while (i < width && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < width && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < width && text[i] >= '0' && text[i] <= '9'; ++i)
    if (value <= INT32_MAX) value = value * 10 + (text[i] - '0');
  if (negative) value = -value;
  return static_cast<std::int32_t>(value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : value);
}

// Writes `value` as printf's "%+N.Nd" with N = `digits`: the sign, then at
// least `digits` digits. Returns the end of what it wrote (no terminator).
inline char* formatSigned(std::int32_t value, int digits, char* out) {
  *out++ = value < 0 ? '-' : '+';
  std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  // Digits two at a time from a table, inline in the callers: a
  // million-line object is six million numbers each time the editor lists it
  // or a file is written.
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  // The widths that lists and files use, whole, without a loop.
  if (digits == 4 && magnitude < 10000) {
    std::memcpy(out, kPairs + 2 * (magnitude / 100), 2);
    std::memcpy(out + 2, kPairs + 2 * (magnitude % 100), 2);
    return out + 4;
  }
  if (digits == 5 && magnitude < 100000) {
    *out = static_cast<char>('0' + magnitude / 10000);
    magnitude %= 10000;
    std::memcpy(out + 1, kPairs + 2 * (magnitude / 100), 2);
    std::memcpy(out + 3, kPairs + 2 * (magnitude % 100), 2);
    return out + 5;
  }
  char reversed[10];
  int count = 0;
  while (magnitude >= 100) {
    const std::uint32_t pair = magnitude % 100;
    magnitude /= 100;
    reversed[count++] = kPairs[2 * pair + 1];
    reversed[count++] = kPairs[2 * pair];
  }
  reversed[count++] = kPairs[2 * magnitude + 1];
  if (magnitude >= 10) reversed[count++] = kPairs[2 * magnitude];
  for (int pad = count; pad < digits; ++pad) *out++ = '0';
  while (count > 0) *out++ = reversed[--count];
  return out;
}


// Whether the 36 bytes of a header line have the header's shape: digits,
// signs or blanks in the settings' columns, each followed by '_', then 'Y'
// or 'N', '_' and CR LF. The reader itself does not ask this; programs that
// must not take another file for an object do.
bool hasHeaderShape(const char* line);

// Parses the header line's settings from their columns and makes the
// reader's adjustments. The separators are not looked at.
void parseHeader(const char* text, ObjectHeader* header);

// Whether every value keeps its columns when written, so that the file reads
// back exactly as the object stands.
bool headerFitsColumns(const ObjectHeader& header);
bool recordFitsColumns(const LineRecord& record);

// Formats the 36-byte header line and a 44-byte record (CR LF included).
// Values must fit their columns.
void formatHeader(const ObjectHeader& header, char* out);
void formatRecord(const LineRecord& record, char* out);

}  // namespace objfile
