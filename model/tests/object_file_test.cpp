/*
 * Tests how object files are read, written and given a new header, using literal bytes, damaged
 * input and generated objects. A file is a 36-byte header followed by 44-byte records, so many
 * expected values follow from counting columns. The file tests put bytes or an object into a
 * scratch folder, call the function under test and compare bytes, lines or bounds. Two
 * parameterised suites cover header fields and cut or damaged files, one input per case. Signed
 * number formatting is checked on its own at the end, without a file.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "model/object_file.h"
#include "model/object_file_columns.h"
#include "model/tests/object_builders.h"
#include "tests/support/run_as_nobody.h"

namespace {

using ::PrintTo;

// The header is 34 characters plus CR LF and each record is 42 plus CR LF, which gives 36 + 2 * 44
// = 124 bytes.
const std::string kExampleFile =
    "05_0100_0200_0300_10_20_30_07_2_Y_\r\n"
    "-00100 +00000 +00000 +00100 +00000 +00000_\r\n"
    "+00000 -00100 +00000 +00000 +00100 +00000_\r\n";

// The values stand in the order of the columns in kExampleFile; the closing 1 is the Y.
const ObjectHeader kExampleHeader{5, 100, 200, 300, 10, 20, 30, 7, 2, 1};
const std::vector<LineRecord> kExampleLines{{-100, 0, 0, 100, 0, 0}, {0, -100, 0, 0, 100, 0}};

class ObjectFile : public testing::Test {
 protected:
  ScratchFolder folder;
  // Must stay below folder: members are initialised in declaration order, and this initialiser
  // calls folder.file.
  std::string path = folder.file("object.lnz");
};

TEST_F(ObjectFile, WritesTheExampleByteForByte) {
  OwnedObject object(kExampleLines);
  object->header = kExampleHeader;
  object->bounds[0] = {1, 2, 3, 4, 5, 6};  // bounds and lineCount are not stored
  object->lineCount = 9;
  ASSERT_EQ(writeObjectFile(path.c_str(), object.get()), OBJ_OK);
  EXPECT_EQ(readBytes(path), kExampleFile);
  EXPECT_EQ(kExampleFile.size(), 124u);
}

TEST_F(ObjectFile, ReadsTheExampleWithAndWithoutCube) {
  writeBytes(path, kExampleFile);
  OwnedObject object;
  ASSERT_EQ(readObjectFile(path.c_str(), object.get(), true, true), OBJ_OK);
  EXPECT_EQ(object->header, kExampleHeader);
  EXPECT_EQ(linesOf(object.get()), kExampleLines);
  EXPECT_EQ(object->lineCount, 2);
  // The lines span -100 to 100 in x and y and lie at 0 in z. With the cube requested the expected
  // edges lie at 141 on all three axes, which matches half the diagonal of that flat box:
  // sqrt(100² + 100²) = 141.4.
  EXPECT_EQ(object->bounds[0], (LineRecord{-141, 141, -141, 141, 141, -141}));
  EXPECT_EQ(object->bounds[3], (LineRecord{-141, -141, 141, 141, -141, 141}));

  ASSERT_EQ(readObjectFile(path.c_str(), object.get(), false, true), OBJ_OK);
  // Without the cube the bounds fit the lines closely and have no depth, since every z is 0.
  EXPECT_EQ(object->bounds[0], (LineRecord{-100, 100, 0, 100, 100, 0}));
  EXPECT_EQ(object->bounds[1], (LineRecord{-100, -100, 0, 100, -100, 0}));
}

// The old file has 124 bytes and the new one 36, so overwriting without shortening would leave old
// records behind the header.
TEST_F(ObjectFile, ObjectWithoutLinesReplacesALongerFileWithItsHeaderOnly) {
  writeBytes(path, kExampleFile);
  OwnedObject empty;
  ASSERT_EQ(writeObjectFile(path.c_str(), empty.get()), OBJ_OK);
  // The first setting is written as 00, just as it stands; turning 0 into 1 happens on reading, as
  // the case ZeroSetting1BecomesOne shows.
  EXPECT_EQ(readBytes(path), "00_0000_0000_0000_00_00_00_00_0_N_\r\n");
}

TEST_F(ObjectFile, GeneratedObjectsSurviveARoundTrip) {
  std::mt19937 random(12345);
  // Five digits are what a coordinate column holds; a sixth would widen the record and break the
  // size check below.
  std::uniform_int_distribution<int> coordinate(-99999, 99999);
  std::uniform_int_distribution<int> count(0, 3000);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    OwnedObject written;
    // These values stay inside what the reader leaves unchanged: the first setting is at least 1,
    // the eighth runs from 0 to 17, the ninth from 0 to 3, and the last is 0 or 1. Otherwise the
    // header read back would differ from the one written.
    written->header = {static_cast<std::uint16_t>(1 + round % 99), static_cast<std::uint16_t>(round * 497 % 10000),
                       9999, 0, 99, 1, 50, static_cast<std::int16_t>(round % 18),
                       static_cast<std::int16_t>(round % 4), round % 2};
    const int lines = count(random);
    for (int i = 0; i < lines; ++i) {
      const LineRecord r{coordinate(random), coordinate(random), coordinate(random),
                         coordinate(random), coordinate(random), coordinate(random)};
      appendLine(written.get(), &r);
    }
    ASSERT_EQ(writeObjectFile(path.c_str(), written.get()), OBJ_OK);
    EXPECT_EQ(readBytes(path).size(), static_cast<std::size_t>(36 + 44 * lines));

    // Unclamped and without the cube the reader centres the object, so the
    // comparison undoes that shift through the bounds it computed.
    OwnedObject read;
    ASSERT_EQ(readObjectFile(path.c_str(), read.get(), false, false), OBJ_OK);
    EXPECT_EQ(read->header, written->header);
    EXPECT_EQ(read->lineCount, lines);
    // A second object takes the written lines and goes through bounds and then centring, so both
    // sides carry the same shift. The shift itself is checked with fixed numbers in
    // UnclampedCoordinatesAreKeptAndCentred.
    OwnedObject expected(linesOf(written.get()));
    computeBounds(expected.get());
    centreObject(expected.get());
    EXPECT_EQ(linesOf(read.get()), linesOf(expected.get()));
  }
}

// Header fields and what the reader makes of them: its adjustments, and the
// field rule (white space, sign, digits up to a non-digit, within the
// field's own columns).
struct HeaderCase {
  // Becomes the last part of the gtest test name, so it must be unique within the suite and hold
  // just letters, digits or underscores.
  const char* name;
  const char* header;  // 34 characters; CR LF is added
  ObjectHeader expected;
};

class HeaderFields : public testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderFields, ReadAsTheFieldRuleAndAdjustmentsSay) {
  const HeaderCase& c = GetParam();
  ScratchFolder folder;
  const std::string path = folder.file("h.lnz");
  // A miscounted literal would move the later columns or make the header too short, so its length
  // is checked before the file is written.
  ASSERT_EQ(std::string(c.header).size(), 34u);
  writeBytes(path, std::string(c.header) + "\r\n");
  OwnedObject object;
  ASSERT_EQ(readObjectFile(path.c_str(), object.get(), true, true), OBJ_OK);
  EXPECT_EQ(object->header, c.expected);
  EXPECT_EQ(object->lineCount, 0);
  EXPECT_EQ(object->head, nullptr);
  // The cube is requested here, yet without lines the bounds stay zero.
  EXPECT_EQ(object->bounds[0], (LineRecord{}));
}

// In FieldEndsAtItsLastColumn the first field takes "12", the "3" is skipped as a separator and
// the second takes "4567"; the eighth reads 89 and is lowered to 17. In
// NegativeUnsignedKeepsLow16Bits, -1 becomes 65536 - 1 = 65535 and -999 becomes 64537. In
// DigitsStopAtNonDigit, "1a99" gives 1, and a field with no leading number gives 0.
INSTANTIATE_TEST_SUITE_P(
    Adjustments, HeaderFields,
    testing::Values(
        HeaderCase{"ZeroSetting1BecomesOne", "00_0100_0200_0300_10_20_30_07_2_Y_", {1, 100, 200, 300, 10, 20, 30, 7, 2, 1}},
        HeaderCase{"Setting8Above17Is17", "05_0100_0200_0300_10_20_30_25_2_Y_", {5, 100, 200, 300, 10, 20, 30, 17, 2, 1}},
        HeaderCase{"NegativeSetting8IsZero", "05_0100_0200_0300_10_20_30_-5_2_Y_", {5, 100, 200, 300, 10, 20, 30, 0, 2, 1}},
        HeaderCase{"Setting9Above3Is3", "05_0100_0200_0300_10_20_30_07_7_Y_", {5, 100, 200, 300, 10, 20, 30, 7, 3, 1}},
        HeaderCase{"LowerCaseYIsNo", "05_0100_0200_0300_10_20_30_07_2_y_", {5, 100, 200, 300, 10, 20, 30, 7, 2, 0}},
        HeaderCase{"SeparatorsAreNotLookedAt", "05x0100#0200 0300\t10!20-30+07.2:Y\n", {5, 100, 200, 300, 10, 20, 30, 7, 2, 1}},
        HeaderCase{"NegativeUnsignedKeepsLow16Bits", "-1_-999_0200_0300_10_20_30_07_2_Y_", {65535, 64537, 200, 300, 10, 20, 30, 7, 2, 1}},
        HeaderCase{"LeadingBlanksAndSign", " 5_ +12_  -0_   7_+1_ 2_-0_ 9_3_N_", {5, 12, 0, 7, 1, 2, 0, 9, 3, 0}},
        HeaderCase{"DigitsStopAtNonDigit", "5x_1a99_12 4_9-99_1._ __x9_-__-_Y_", {5, 1, 12, 9, 1, 0, 0, 0, 0, 1}},
        HeaderCase{"SignThenBlankIsZero", "+ _- 12_0200_0300_10_20_30_07_2_Y_", {1, 0, 200, 300, 10, 20, 30, 7, 2, 1}},
        HeaderCase{"FieldEndsAtItsLastColumn", "12345678901234567890123456789012Y4", {12, 4567, 9012, 4567, 90, 23, 56, 17, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Whole files that are short, cut or damaged: the status, the number of lines
// and the lines themselves.
struct FileCase {
  const char* name;
  std::string bytes;
  ObjectFileStatus status;
  std::vector<LineRecord> lines;  // as read with clamping, without cube
};

// Joined in order, these three strings equal kExampleFile; the cases below cut them at exact byte
// counts.
const std::string kHeader = "05_0100_0200_0300_10_20_30_07_2_Y_\r\n";
const std::string kRecordA = "-00100 +00000 +00000 +00100 +00000 +00000_\r\n";
const std::string kRecordB = "+00000 -00100 +00000 +00000 +00100 +00000_\r\n";

class MalformedFiles : public testing::TestWithParam<FileCase> {};

// A header that is too short is a failure, but an incomplete last record is not: it is dropped and
// the read still returns OBJ_OK.
TEST_P(MalformedFiles, GiveTheStatusAndExactlyTheWholeRecords) {
  const FileCase& c = GetParam();
  ScratchFolder folder;
  const std::string path = folder.file("m.lnz");
  writeBytes(path, c.bytes);
  OwnedObject object({{1, 1, 1, 1, 1, 1}});  // stale content must go in every case
  object->header.setting2 = 3;
  EXPECT_EQ(readObjectFile(path.c_str(), object.get(), false, true), c.status);
  EXPECT_EQ(linesOf(object.get()), c.lines);
  if (c.status != OBJ_OK) {
    EXPECT_TRUE(isAllZero(object.object)) << "a failed read leaves an empty object";
  } else {
    EXPECT_EQ(object->lineCount, static_cast<std::int32_t>(c.lines.size()));
  }
}

// With LF alone the header line has 35 bytes, so the 36th is the minus sign of the first record,
// and -100 is read as 100. Of the 85 bytes left, 44 make one record and the other 41 are dropped.
// LastRecordWithoutCrLf likewise loses a record whose six numbers are all there, because it has 42
// bytes instead of 44. Clamping limits coordinates to -999 through 1000. The garbage record
// contains NULs, so its length of 44 is passed explicitly; otherwise the string would end at the
// first one.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedFiles,
    testing::Values(
        FileCase{"Empty", "", OBJ_SHORT_HEADER, {}},
        FileCase{"ShortHeader35Bytes", kHeader.substr(0, 35), OBJ_SHORT_HEADER, {}},
        FileCase{"Exactly36Bytes", kHeader, OBJ_OK, {}},
        FileCase{"TwentyTrailingBytes", kHeader + kRecordA + kRecordB.substr(0, 20), OBJ_OK, {{-100, 0, 0, 100, 0, 0}}},
        FileCase{"LastRecordWithoutCrLf", kHeader + kRecordA + kRecordB.substr(0, 42), OBJ_OK, {{-100, 0, 0, 100, 0, 0}}},
        FileCase{"LfOnlyLineEndsShiftTheColumns",
                 "05_0100_0200_0300_10_20_30_07_2_Y_\n-00100 +00000 +00000 +00100 +00000 +00000_\n"
                 "+00000 -00100 +00000 +00000 +00100 +00000_\n",
                 OBJ_OK,
                 {{100, 0, 0, 100, 0, 0}}},
        FileCase{"ClampedCoordinates", kHeader + "+01500 -01000 +01000 -00999 +99999 -99999_\r\n", OBJ_OK,
                 {{1000, -999, 1000, -999, 1000, -999}}},
        FileCase{"GarbageAndNulInEveryColumnKind",
                 kHeader + std::string("+0\0x12 abcdef ++0005\t \t-42 x-+0001\0  7 7 _\r\n", 44), OBJ_OK,
                 {{0, 0, 0, -42, 0, 7}}},
        FileCase{"SeparatorColumnsAreNotLookedAt", kHeader + "-00100X+00000Y+00000Z+00100Q+00000W+00000EZZ", OBJ_OK,
                 {{-100, 0, 0, 100, 0, 0}}},
        FileCase{"BlanksInsideNumbers", kHeader + "  -  5 +0 0 9 000012  12345--12345    -0 _\r\n", OBJ_OK,
                 {{0, 0, 12, 1000, -999, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ObjectFileReader, UnclampedCoordinatesAreKeptAndCentred) {
  ScratchFolder folder;
  const std::string path = folder.file("u.lnz");
  // Clamping would turn these x values into 1000 and -999, as in the case ClampedCoordinates.
  writeBytes(path, kHeader + "+01500 +00000 +00000 -01000 +00000 +00000_\r\n");
  OwnedObject object;
  ASSERT_EQ(readObjectFile(path.c_str(), object.get(), false, false), OBJ_OK);
  // x from -1000 to 1500 has midpoint 250: centring moves it by -250.
  EXPECT_EQ(linesOf(object.get()), (std::vector<LineRecord>{{1250, 0, 0, -1250, 0, 0}}));
  // The bounds describe the lines after centring; before the shift, x would run from -1000 to
  // 1500.
  EXPECT_EQ(object->bounds[0], (LineRecord{-1250, 0, 0, 1250, 0, 0}));
}

TEST(ObjectFileReader, ReadsRecordsAcrossItsInternalBlocks) {
  // Enough records to span several read blocks, each record distinct, with a
  // trailing partial record.
  ScratchFolder folder;
  const std::string path = folder.file("big.lnz");
  OwnedObject written;
  for (int i = 0; i < 20000; ++i) {
    // Every coordinate lies within the clamping limits, so the clamped read must return exactly
    // these lines. It must not centre them either: x runs from 0 to 999 and would otherwise move.
    const LineRecord r{i % 1000, -(i % 999), i % 7, i % 13, i % 1000, -(i % 500)};
    appendLine(written.get(), &r);
  }
  ASSERT_EQ(writeObjectFile(path.c_str(), written.get()), OBJ_OK);
  // Adds 12 bytes, less than a record, which must not count as a line.
  writeBytes(path, readBytes(path) + "+00001 +0000");
  OwnedObject read;
  ASSERT_EQ(readObjectFile(path.c_str(), read.get(), false, true), OBJ_OK);
  EXPECT_EQ(read->lineCount, 20000);
  EXPECT_EQ(linesOf(read.get()), linesOf(written.get()));

  // Step by step, the same object comes a block at a time, and the read
  // stays ended once it has ended.
  ObjectFileReader file;
  OwnedObject stepped;
  // Reading in steps has a fixed order: open, fetch lines until 0 comes back, then finish.
  ASSERT_EQ(openObjectFile(path.c_str(), &file, stepped.get()), OBJ_OK);
  int blocks = 0;
  std::int32_t total = 0;
  // The result counts the records added by this call, and 0 ends the loop.
  while (const std::size_t lines = readObjectLines(&file, stepped.get(), true)) {
    ++blocks;
    total += static_cast<std::int32_t>(lines);
    EXPECT_EQ(stepped->lineCount, total);
  }
  // With a single block no record could cross a block boundary, and the test would show nothing
  // about that.
  EXPECT_GT(blocks, 1);
  EXPECT_EQ(readObjectLines(&file, stepped.get(), true), 0u);
  // Takes the same cube and clamping choices as the whole read above, so that the bounds can be
  // compared.
  finishObjectRead(stepped.get(), false, true);
  EXPECT_EQ(linesOf(stepped.get()), linesOf(read.get()));
  EXPECT_EQ(std::vector<LineRecord>(stepped->bounds, stepped->bounds + 4),
            std::vector<LineRecord>(read->bounds, read->bounds + 4));
}

TEST(ObjectFileWriter, LinesHandedOverInBatchesGiveTheSameFileAsTheObject) {
  ScratchFolder folder;
  OwnedObject object;
  std::vector<LineRecord> lines;
  // The last coordinate falls from 99999 to 91000 and differs on every line, so a lost, repeated
  // or swapped line changes the file.
  for (int i = 0; i < 9000; ++i) lines.push_back({i % 1000, -(i % 999), i % 7, -(i % 13), i % 1000, 99999 - i});
  for (const LineRecord& line : lines) appendLine(object.get(), &line);
  object->header = {1, 2, 3, 4, 5, 6, 7, 8, 9, 1};
  const std::string whole = folder.file("whole.lnz"), batched = folder.file("batched.lnz");
  ASSERT_EQ(writeObjectFile(whole.c_str(), object.get()), OBJ_OK);
  // Batches of uneven sizes, some smaller than asked for.
  std::size_t at = 0, turn = 0;
  ASSERT_EQ(writeObjectLines(batched.c_str(), object->header,
                             [&](LineRecord* out, std::size_t room) {
                               // The batch size is 1, 38, 75 and so on, up to 700, cut to the room
                               // offered and the lines left. The added 1 matters because returning
                               // 0 means there are no more lines; without it the first batch would
                               // end the file.
                               const std::size_t count = std::min({room, lines.size() - at, 1 + (turn++ * 37) % 700});
                               std::copy_n(lines.begin() + static_cast<std::ptrdiff_t>(at), count, out);
                               at += count;
                               return count;
                             }),
            OBJ_OK);
  EXPECT_EQ(at, lines.size());
  EXPECT_EQ(readBytes(batched), readBytes(whole));

  // No lines at all: the header alone.
  ASSERT_EQ(writeObjectLines(batched.c_str(), object->header, [](LineRecord*, std::size_t) { return std::size_t{0}; }),
            OBJ_OK);
  // The path still holds the full batched file from above, so its records have to disappear.
  EXPECT_EQ(readBytes(batched), readBytes(whole).substr(0, OBJECT_HEADER_SIZE));
}

TEST(HeaderRewrite, ChangesOnlyTheFirst34Bytes) {
  ScratchFolder folder;
  const std::string path = folder.file("r.lnz");
  // XY takes the place of CR LF to show that the two bytes after the 34 rewritten ones are kept.
  // The new header contains no 9 and no N, so a column left unwritten would show.
  const std::string original = "99_9999_9999_9999_99_99_99_99_9_N_XY" + kRecordA;
  writeBytes(path, original);
  // This object has no lines, yet the record in the file must survive the rewrite.
  OwnedObject object;
  object->header = kExampleHeader;
  ASSERT_EQ(rewriteObjectHeader(path.c_str(), object.get()), OBJ_OK);
  EXPECT_EQ(readBytes(path), "05_0100_0200_0300_10_20_30_07_2_Y_XY" + kRecordA);
}

TEST(HeaderRewrite, MissingFileIsNotCreated) {
  ScratchFolder folder;
  const std::string path = folder.file("absent.lnz");
  OwnedObject object;
  EXPECT_EQ(rewriteObjectHeader(path.c_str(), object.get()), OBJ_OPEN_FAILED);
  // A non-zero result from access shows that the failed rewrite left no file behind.
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

}  // namespace

namespace {

// The sign, then the magnitude in decimal with zeros in front up to
// `digits` digits.
std::string expectedSigned(std::int32_t value, int digits) {
  // Widened first because the magnitude of -2147483648 does not fit in 32 bits.
  const long long wide = value;
  const std::string magnitude = std::to_string(wide < 0 ? -wide : wide);
  const std::size_t width = static_cast<std::size_t>(digits);
  // The comparison keeps the unsigned subtraction from wrapping when the number is already longer
  // than the width: 100000 in 5 digits gives "+100000", while -9 in 4 gives "-0009".
  return (value < 0 ? "-" : "+") + std::string(width > magnitude.size() ? width - magnitude.size() : 0, '0') +
         magnitude;
}

TEST(SignedField, EveryValueHasItsSignAndAtLeastItsDigits) {
  // The values sit around the points where the digit count changes, plus both ends of the 32-bit
  // range. The smallest is written as a subtraction because 2147483648 does not fit an int
  // literal.
  std::vector<std::int32_t> values = {0,    1,     9,     10,     11,      99,         100,         101,
                                      999,  1000,  1001,  9999,   10000,   99999,      100000,      999999,
                                      -1,   -9,    -10,   -99,    -100,    -999,       -1000,       -99999,
                                      -100000, 2147483647, -2147483647, -2147483647 - 1};
  std::mt19937 random(7);
  for (int i = 0; i < 1000; ++i) values.push_back(static_cast<std::int32_t>(random()));
  for (std::int32_t value : values) {
    for (int digits : {1, 4, 5, 12}) {
      // The longest text here is a sign and 12 digits, 13 characters.
      char text[32];
      char* end = objfile::formatSigned(value, digits, text);
      // The length comes from the returned end pointer, so the check does not depend on a
      // terminating NUL.
      ASSERT_EQ(std::string(text, static_cast<std::size_t>(end - text)), expectedSigned(value, digits)) << value << " in " << digits << " digits";
    }
  }
}

}  // namespace
