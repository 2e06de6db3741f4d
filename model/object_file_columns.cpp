#include "model/object_file_columns.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace objfile {

// Header line, columns counted from 0:
//   0-1 setting1, 3-6 setting2, 8-11 setting3, 13-16 setting4, 18-19 setting5,
//   21-22 setting6, 24-25 setting7, 27-28 setting8, 30 setting9, 32 'Y' or not.
// Each setting keeps the low 16 bits of its field's value; the separators are
// not looked at.
void parseHeader(const char* text, ObjectHeader* h) {
  std::int32_t v[9];
  for (int i = 0; i < 9; ++i)
    v[i] = parseField(text + kSettingColumns[i].column, kSettingColumns[i].width);
  h->setting1 = static_cast<std::uint16_t>(v[0]);
  h->setting2 = static_cast<std::uint16_t>(v[1]);
  h->setting3 = static_cast<std::uint16_t>(v[2]);
  h->setting4 = static_cast<std::uint16_t>(v[3]);
  h->setting5 = static_cast<std::uint16_t>(v[4]);
  h->setting6 = static_cast<std::uint16_t>(v[5]);
  h->setting7 = static_cast<std::uint16_t>(v[6]);
  h->setting8 = static_cast<std::int16_t>(v[7]);
  h->setting9 = static_cast<std::int16_t>(v[8]);
  h->settingFlag = text[kFlagColumn] == 'Y' ? 1 : 0;

  // setting1 is a count that must not be zero; setting8 is a colour code
  // and setting9 a mode, each limited to the values that have a meaning.
  if (h->setting1 == 0) h->setting1 = 1;
  if (h->setting8 > 17) h->setting8 = 17;
  if (h->setting8 < 0) h->setting8 = 0;
  if (h->setting9 > 3) h->setting9 = 3;
  if (h->setting9 < 0) h->setting9 = 0;
}

bool headerFitsColumns(const ObjectHeader& h) {
  // A negative value takes a column for its sign on top of the field's
  // digits, so the two signed settings fit only when they are not negative.
  return h.setting1 <= 99 && h.setting2 <= 9999 && h.setting3 <= 9999 && h.setting4 <= 9999 &&
         h.setting5 <= 99 && h.setting6 <= 99 && h.setting7 <= 99 && h.setting8 >= 0 &&
         h.setting8 <= 99 && h.setting9 >= 0 && h.setting9 <= 9;
}

bool recordFitsColumns(const LineRecord& r) {
  for (std::int32_t v : {r.x1, r.y1, r.z1, r.x2, r.y2, r.z2})
    if (v < -99999 || v > 99999) return false;
  return true;
}

void formatHeader(const ObjectHeader& h, char* out) {
  char text[64];
  std::snprintf(text, sizeof text, "%2.2hu_%4.4hu_%4.4hu_%4.4hu_%2.2hu_%2.2hu_%2.2hu_%2.2hd_%1.1hd_%s\r\n",
                h.setting1, h.setting2, h.setting3, h.setting4, h.setting5, h.setting6, h.setting7,
                h.setting8, h.setting9, h.settingFlag ? "Y_" : "N_");
  std::memcpy(out, text, 36);
}

void formatRecord(const LineRecord& r, char* out) {
  const std::int32_t values[6] = {r.x1, r.y1, r.z1, r.x2, r.y2, r.z2};
  for (int i = 0; i < 6; ++i) {
    // "%+5.5d": a value that fits its columns has at most five digits.
    formatSigned(values[i], kCoordinateWidth - 1, out + kCoordinateColumns[i]);
    out[kCoordinateColumns[i] + kCoordinateWidth] = ' ';
  }
  out[41] = '_';
  out[42] = '\r';
  out[43] = '\n';
}

bool hasHeaderShape(const char* line) {
  const auto isNumberCharacter = [](char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == ' '; };
  for (const FieldColumns& field : kSettingColumns) {
    for (int i = 0; i < field.width; ++i)
      if (!isNumberCharacter(line[field.column + i])) return false;
    if (line[field.column + field.width] != '_') return false;
  }
  return (line[kFlagColumn] == 'Y' || line[kFlagColumn] == 'N') && line[kFlagColumn + 1] == '_' &&
         line[kFlagColumn + 2] == '\r' && line[kFlagColumn + 3] == '\n';
}

}  // namespace objfile
