/*
 * Exercises the colour choice, the shifts that keep a placed object on the screen, and the two
 * text listings of an object. The colour tests seed std::rand themselves, so each run on the same
 * library sees the same sequence. The edge tests feed one-line objects to checkScreenEdges from a
 * table and read the shifts back from the placement record. The listing tests compare complete
 * output, from a scratch file or from captured stdout, so an extra byte fails as surely as a
 * missing one.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "model/saver_support.h"
#include "model/tests/object_builders.h"
#include "tests/support/run_as_nobody.h"

namespace {

using ::PrintTo;

// Seeding with 7 twice replays the same sequence: the first value is noted, then chooseColor runs
// between the second seeding and the next draw. Had it drawn a number itself, the later
// std::rand() would yield the second value of the sequence instead of the noted one.
TEST(ChooseColor, CodesBelow15ComeBackWithoutDrawingARandomNumber) {
  for (int code = -1; code < 15; ++code) {
    std::srand(7);
    const int expectedNext = std::rand();
    std::srand(7);
    EXPECT_EQ(chooseColor(static_cast<std::int16_t>(code)), code);
    EXPECT_EQ(std::rand(), expectedNext) << "code " << code << " drew a random number";
  }
}

// Random codes: every value drawn lies in the code's range, and over many
// draws every value of the range appears.
struct ColorRange {
  const char* name;
  std::int16_t code;
  int low;
  int high;
};

class RandomColor : public testing::TestWithParam<ColorRange> {};

TEST_P(RandomColor, StaysWithinItsRangeAndCoversIt) {
  const ColorRange& c = GetParam();
  std::srand(1);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int color = chooseColor(c.code);
    ASSERT_GE(color, c.low);
    ASSERT_LE(color, c.high);
    seen.insert(color);
  }
  // With both limits asserted in the loop, counting distinct values is enough to prove full
  // coverage: for 7 to 14 the set must hold 14 - 7 + 1 = 8 colours.
  EXPECT_EQ(static_cast<int>(seen.size()), c.high - c.low + 1);
}

INSTANTIATE_TEST_SUITE_P(Codes, RandomColor,
                         testing::Values(ColorRange{"Any15", 15, 0, 14}, ColorRange{"Bright16", 16, 7, 14},
                                         ColorRange{"Dark17", 17, 0, 6}, ColorRange{"Above17", 300, 0, 6},
                                         ColorRange{"Largest", 32767, 0, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

// checkScreenEdges: one line spanning the placed extent; each row gives the
// mode, the extent and the expected shifts.
struct EdgeCase {
  const char* name;
  std::int32_t wrap;
  LineRecord line;
  float posX;
  float posZ;
  std::int32_t shiftX;
  std::int32_t shiftZ;
};

class ScreenEdges : public testing::TestWithParam<EdgeCase> {};

TEST_P(ScreenEdges, GiveTheShiftsOfTheirMode) {
  const EdgeCase& c = GetParam();
  OwnedObject object({c.line});
  // The three shifts start at -5, a value no row expects, so a shift that is left unwritten shows
  // up even where the answer is 0.
  ObjectPlacement placement{640, 480, 100, 11, 22, 33, -5, -5, -5, c.posX, 0.0f, c.posZ};
  checkScreenEdges(object.get(), &placement, c.wrap);
  EXPECT_EQ(placement.shiftX, c.shiftX);
  EXPECT_EQ(placement.shiftY, 0);
  EXPECT_EQ(placement.shiftZ, c.shiftZ);
  // 11 + 22 + 33 = 66, so a change to one of the caller's fields alters the sum.
  EXPECT_EQ(placement.reserved1 + placement.reserved2 + placement.reserved3, 66) << "caller's fields";
  EXPECT_EQ(placement.posX, c.posX);
}

INSTANTIATE_TEST_SUITE_P(
    Extents, ScreenEdges,
    testing::Values(
        EdgeCase{"InsideBelowZero", 0, {-10, 10, 5, 100, 10, 50}, 0, 0, 10, 0},
        EdgeCase{"InsideBeyondWidth", 0, {600, 10, 5, 700, 10, 50}, 0, 0, -60, 0},
        EdgeCase{"InsideExactlyOnLimits", 0, {0, 10, 1, 640, 10, 100}, 0, 0, 0, 0},
        EdgeCase{"InsideWiderThanScreenLowerEdgeDecides", 0, {-10, 10, 5, 700, 10, 50}, 0, 0, 10, 0},
        EdgeCase{"InsidePositionIsAdded", 0, {0, 10, 5, 100, 10, 50}, -10.0f, 0, 10, 0},
        EdgeCase{"InsidePositionTruncatesTowardZero", 0, {0, 10, 5, 100, 10, 50}, -0.5f, 0, 0, 0},
        EdgeCase{"WrapBeyondWidth", 1, {650, 10, 5, 700, 10, 50}, 0, 0, -700, 0},
        EdgeCase{"WrapBelowZero", 1, {-50, 10, 5, -1, 10, 50}, 0, 0, 690, 0},
        EdgeCase{"WrapTouchingZero", 1, {-50, 10, 5, 0, 10, 50}, 0, 0, 0, 0},
        EdgeCase{"DepthFromZero", 0, {10, 10, 0, 20, 10, 50}, 0, 0, 0, 1},
        EdgeCase{"DepthFromZeroWrapping", 1, {10, 10, 0, 20, 10, 50}, 0, 0, 0, 1},
        EdgeCase{"DepthFromOne", 0, {10, 10, 1, 20, 10, 50}, 0, 0, 0, 0},
        EdgeCase{"DepthBeyond", 1, {10, 10, 60, 20, 10, 120}, 0, 0, 0, -20},
        EdgeCase{"DepthPositionAdded", 0, {10, 10, 0, 20, 10, 50}, 0, 1.9f, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenEdges, ExtentComesFromEveryLineNotFromBounds) {
  OwnedObject object({{10, 10, 10, 20, 20, 20}, {30, 300, 10, 700, 500, 10}});
  // Zero bounds would give no shift in x or y. The expected -60 and -20 can come only from the
  // second line, which reaches x 700 and y 500.
  object->bounds[0] = {0, 0, 0, 0, 0, 0};
  ObjectPlacement placement{640, 480, 100, 0, 0, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f};
  checkScreenEdges(object.get(), &placement, 0);
  EXPECT_EQ(placement.shiftX, -60);
  EXPECT_EQ(placement.shiftY, -20);
  EXPECT_EQ(placement.shiftZ, 0);
}

const char kRule[] = "============================================\n";

// The zero byte is added as a counted string, because appending the literal "\0" would stop at its
// terminator and add nothing.
std::string piece(const std::string& text) { return text + std::string(1, '\0'); }

TEST(DumpList, WritesEveryPieceWithItsZeroByte) {
  ScratchFolder folder;
  const std::string path = folder.file("dump.txt");
  OwnedObject object({{1, -2, 3, 4, 5, -6}});
  computeBounds(object.get());
  dumpList(object.get(), path.c_str(), "Title", 0);
  // The bounds of this line are x 1..4, y -2..5 and z -6..3. Their four edges come first, each
  // after a "---" rule and in the order of the bounds array, then the line itself after "***".
  const std::string expected = piece(kRule) + piece("Title\n") + piece("---Bounds:   \n") +
                               piece("---\n   1 5 -6\n   4 5 -6\n") + piece("---\n   1 -2 -6\n   4 -2 -6\n") +
                               piece("---\n   1 5 3\n   4 5 3\n") + piece("---\n   1 -2 3\n   4 -2 3\n") +
                               piece("***\n   1 -2 3\n   4 5 -6\n");
  EXPECT_EQ(readBytes(path), expected);
}

TEST(DumpList, AppendFollowsAndReplaceEmpties) {
  ScratchFolder folder;
  const std::string path = folder.file("dump.txt");
  OwnedObject empty;
  // Last argument 0 starts the file afresh and 1 adds to it. A null title leaves out the title
  // piece altogether.
  dumpList(nullptr, path.c_str(), nullptr, 0);
  dumpList(empty.get(), path.c_str(), "", 1);
  EXPECT_EQ(readBytes(path), piece(kRule) + piece("dumpList() Null anchor!\n") + piece(kRule) + piece("\n") +
                                 piece("dumpList() Null head pointer!\n"));
  dumpList(nullptr, path.c_str(), "again", 0);
  EXPECT_EQ(readBytes(path), piece(kRule) + piece("again\n") + piece("dumpList() Null anchor!\n"));
}

TEST(DumpList, TakesAnyTitleLengthAndSkipsAnUnopenableFile) {
  ScratchFolder folder;
  const std::string path = folder.file("dump.txt");
  const std::string title(100000, 't');
  dumpList(nullptr, path.c_str(), title.c_str(), 0);
  EXPECT_EQ(readBytes(path), piece(kRule) + piece(title + "\n") + piece("dumpList() Null anchor!\n"));
  dumpList(nullptr, folder.file("no/such/dump.txt").c_str(), "x", 0);  // must simply return
}

TEST(PrintList, WritesRuleAndLinesWithoutZeroBytes) {
  OwnedObject object({{1, 2, 3, 4, 5, 6}, {-1, -2, -3, -4, -5, -6}});
  testing::internal::CaptureStdout();
  printList(object.get());
  // Neither a null object nor one without lines may print anything, not even the rule, so the
  // expected text holds the first call's output alone.
  printList(nullptr);
  OwnedObject empty;
  printList(empty.get());
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            std::string(kRule) + "***\n   1 2 3\n   4 5 6\n***\n   -1 -2 -3\n   -4 -5 -6\n");
}

}  // namespace
