// The list texts of lines: "( x1, y1, z1 ) - ( x2, y2, z2 )", and reading
// them back.
#include <algorithm>
#include <cstring>

#include "editor/editor_state.h"
#include "model/object_file_columns.h"

// Where each number of a 49-character line text starts.
constexpr int kNumberPlaces[6] = {2, 9, 16, 28, 35, 42};

// "( %+4.4d, %+4.4d, %+4.4d ) - ( %+4.4d, %+4.4d, %+4.4d )", formatted by
// hand: opening a large object formats one text per line. Even the widest
// 32-bit values fit `text`, which holds textBuffer's 256 characters.
void formatLineText(const LineRecord* line, char* text) {
  const LONG values[6] = {line->x1, line->y1, line->z1, line->x2, line->y2, line->z2};
  // Numbers of at most four digits, as the editor's own coordinates are,
  // go into the fixed places of the 49-character text.
  if (std::all_of(values, values + 6, [](LONG v) { return v >= -9999 && v <= 9999; })) {
    static constexpr char kTemplate[] = "( +0000, +0000, +0000 ) - ( +0000, +0000, +0000 )";
    static_assert(sizeof kTemplate == kLineTextLength + 1);
    std::memcpy(text, kTemplate, sizeof kTemplate);
    for (int i = 0; i < 6; ++i) objfile::formatSigned(values[i], 4, text + kNumberPlaces[i]);
    return;
  }
  char* out = text;
  for (int i = 0; i < 6; ++i) {
    const char* before = i == 0 ? "( " : i == 3 ? " ) - ( " : ", ";
    while (*before) *out++ = *before++;
    out = objfile::formatSigned(values[i], 4, out);
  }
  *out++ = ' ';
  *out++ = ')';
  *out = '\0';
}

void parseLineText(const char* text, LONG values[6]) {
  // A number is read with the object file's field grammar, up to its first
  // non-digit. The editor's own numbers, a sign and four digits, are read
  // straight from their places: saving a large object parses every text.
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (int i = 0; i < 6; ++i) {
    const char* field = text + kNumberPlaces[i];
    if ((field[0] == '+' || field[0] == '-') && digit(field[1]) && digit(field[2]) && digit(field[3]) &&
        digit(field[4]) && !digit(field[5])) {
      const LONG magnitude = (field[1] - '0') * 1000 + (field[2] - '0') * 100 + (field[3] - '0') * 10 + (field[4] - '0');
      values[i] = field[0] == '-' ? -magnitude : magnitude;
    } else {
      values[i] = objfile::parseField(field, static_cast<int>(kLineTextLength) - kNumberPlaces[i]);
    }
  }
}
