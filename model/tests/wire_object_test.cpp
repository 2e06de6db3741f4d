/*
 * Checks the doubly linked line list of an object and the bounds derived from it. List tests edit
 * the list and then compare its records in order, with expectConsistentLinks confirming the links
 * in both directions. Adding or removing a line does not refresh the bounds, so tests that need
 * them call computeBounds first and then cubeBounds or centreObject. The bounds are four edges
 * parallel to the x axis, and together they describe the box around the lines.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "model/tests/object_builders.h"
#include "model/wire_object.h"

namespace {

using ::PrintTo;

const LineRecord kA{1, 2, 3, 4, 5, 6};
const LineRecord kB{10, 20, 30, 40, 50, 60};
const LineRecord kC{-7, -8, -9, 7, 8, 9};

// Walks the list both ways and checks that prev mirrors next and that the
// ends are where head and tail say.
void expectConsistentLinks(const WireObject* object) {
  // Head and tail must be both null or both set. A failing ASSERT returns from this helper alone,
  // so the calling test carries on.
  ASSERT_EQ(object->head == nullptr, object->tail == nullptr);
  const WireLine* previous = nullptr;
  for (const WireLine* line = object->head; line; line = line->next) {
    EXPECT_EQ(line->prev, previous);
    previous = line;
  }
  // For an empty list the loop never runs and previous stays null, which must then equal the null
  // tail.
  EXPECT_EQ(previous, object->tail);
}

TEST(LineList, PrependThenAppendKeepsThatOrderAndCopyKeepsItToo) {
  OwnedObject object;
  object->header.setting2 = 77;
  object->bounds[2] = kC;
  // The count 5 is deliberately unlike the two lines added below: the copy takes over header and
  // bounds but starts with a lineCount of 0.
  object->lineCount = 5;
  prependLine(object.get(), &kA);
  appendLine(object.get(), &kB);
  EXPECT_EQ(linesOf(object.get()), (std::vector<LineRecord>{kA, kB}));
  expectConsistentLinks(object.get());

  WireObject* copy = nullptr;
  // The return value is the address of the caller's variable, not the new object. The copy belongs
  // to no OwnedObject, so the test has to release it with freeObject, which also resets the
  // variable to null.
  EXPECT_EQ(copyObject(object.get(), &copy), &copy);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(linesOf(copy), (std::vector<LineRecord>{kA, kB}));
  EXPECT_EQ(copy->header.setting2, 77);
  EXPECT_EQ(copy->bounds[2], kC);
  EXPECT_EQ(copy->lineCount, 0);
  EXPECT_NE(copy->head, object->head) << "the copy must own lines of its own";
  expectConsistentLinks(copy);
  freeObject(&copy);
  EXPECT_EQ(copy, nullptr);
}

// Neither field follows the list: after two additions and one removal, lineCount is still the 3
// set here. Code that needs the real number must walk the list.
TEST(LineList, AddingLinesChangesNeitherBoundsNorLineCount) {
  OwnedObject object;
  object->bounds[0] = kC;
  object->lineCount = 3;
  appendLine(object.get(), &kA);
  prependLine(object.get(), &kB);
  removeLine(object.get(), object->head);
  EXPECT_EQ(object->bounds[0], kC);
  EXPECT_EQ(object->lineCount, 3);
}

TEST(LineList, ReturnedRecordIsTheNodesOwnCopy) {
  OwnedObject object;
  LineRecord mine = kA;
  LineRecord* stored = appendLine(object.get(), &mine);
  // Changing the caller's record after the call must not reach the list. The returned pointer
  // leads into the tail node, so it is valid only as long as that node lives.
  mine.x1 = 999;
  EXPECT_EQ(stored, &object->tail->line);
  EXPECT_EQ(stored->x1, 1);
}

// Removing at each position of a three-line list, and the only line.
struct RemoveCase {
  const char* name;
  std::vector<LineRecord> lines;
  int position;
  std::vector<LineRecord> expected;
};

class RemoveLine : public testing::TestWithParam<RemoveCase> {};

TEST_P(RemoveLine, JoinsTheNeighboursOrMovesTheEnds) {
  const RemoveCase& c = GetParam();
  OwnedObject object(c.lines);
  WireLine* victim = object->head;
  for (int i = 0; i < c.position; ++i) victim = victim->next;
  removeLine(object.get(), victim);
  EXPECT_EQ(linesOf(object.get()), c.expected);
  expectConsistentLinks(object.get());
  // Removing the only line leaves head null, so the end checks are skipped; expectConsistentLinks
  // has already confirmed that the tail is null too.
  if (object->head) {
    EXPECT_EQ(object->head->prev, nullptr);
    EXPECT_EQ(object->tail->next, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Positions, RemoveLine,
    testing::Values(RemoveCase{"OnlyLine", {kA}, 0, {}}, RemoveCase{"First", {kA, kB, kC}, 0, {kB, kC}},
                    RemoveCase{"Middle", {kA, kB, kC}, 1, {kA, kC}},
                    RemoveCase{"Last", {kA, kB, kC}, 2, {kA, kB}}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines taken out one after another (by their place in the original list)
// and put back in reverse order: the list is the same again, node for node.
struct DetachCase {
  const char* name;
  std::vector<int> positions;  // indexes into the original list, in detach order
  std::vector<LineRecord> remaining;
};

class DetachAndReattach : public testing::TestWithParam<DetachCase> {};

TEST_P(DetachAndReattach, ReversedReattachRestoresTheSameNodesInOrder) {
  const DetachCase& c = GetParam();
  OwnedObject object({kA, kB, kC});
  // The nodes are noted before anything is detached, because the positions refer to the original
  // list and not to what is left of it.
  std::vector<WireLine*> original;
  for (WireLine* line = object->head; line; line = line->next) original.push_back(line);

  std::vector<WireLine*> detached;
  for (int position : c.positions) {
    detachLine(object.get(), original[position]);
    detached.push_back(original[position]);
    expectConsistentLinks(object.get());
  }
  EXPECT_EQ(linesOf(object.get()), c.remaining);
  // reattachLine receives no position, so a line must go back while its surroundings are as they
  // were when it left. For {1, 0}, kB left first and kA second: kA returns to give kA, kC, and
  // then kB fits between them. In the forward order kB would return while its neighbour kA was
  // still out.
  for (auto line = detached.rbegin(); line != detached.rend(); ++line) reattachLine(object.get(), *line);

  std::vector<WireLine*> restored;
  for (WireLine* line = object->head; line; line = line->next) restored.push_back(line);
  // Comparing pointers instead of records proves that the same nodes are back, so pointers held
  // elsewhere across a detach and reattach remain usable.
  EXPECT_EQ(restored, original);
  expectConsistentLinks(object.get());
}

INSTANTIATE_TEST_SUITE_P(
    Orders, DetachAndReattach,
    testing::Values(DetachCase{"First", {0}, {kB, kC}}, DetachCase{"Middle", {1}, {kA, kC}},
                    DetachCase{"Last", {2}, {kA, kB}}, DetachCase{"MiddleThenItsNeighbour", {1, 0}, {kC}},
                    DetachCase{"LastThenFirst", {2, 0}, {kB}}, DetachCase{"Every", {0, 1, 2}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineList, DetachedLineCanBeFreedOnItsOwn) {
  OwnedObject object({kA, kB});
  WireLine* line = object->head;
  detachLine(object.get(), line);
  // The list no longer reaches this node, so freeing the object would miss it; whoever detaches a
  // line must either reattach it or free it.
  freeDetachedLine(line);
  EXPECT_EQ(linesOf(object.get()), (std::vector<LineRecord>{kB}));
  expectConsistentLinks(object.get());
}

TEST(LineList, FreeLinesLeavesAnAllZeroRecordAndIgnoresNull) {
  OwnedObject object({kA, kB});
  object->header.setting1 = 4;
  object->header.settingFlag = 1;
  object->bounds[3] = kC;
  object->lineCount = 2;
  // Despite its name, freeLines clears the header, the bounds and lineCount along with the links,
  // so settings that are still needed have to be saved first.
  freeLines(object.get());
  EXPECT_TRUE(isAllZero(object.object));
  freeLines(nullptr);
  // freeObject has two kinds of null to accept: no variable at all, and a variable that holds no
  // object.
  WireObject** noVariable = nullptr;
  freeObject(noVariable);
  WireObject* noObject = nullptr;
  freeObject(&noObject);
  EXPECT_EQ(noObject, nullptr);
}

// Each edge runs from the smallest to the largest x. The order is high y with low z, low y with
// low z, high y with high z, low y with high z; here y is 0 or 20 and z is 0 or 30.
TEST(Bounds, OneLineGivesTheFourEdges) {
  OwnedObject object({{0, 0, 0, 10, 20, 30}});
  computeBounds(object.get());
  EXPECT_EQ(object->bounds[0], (LineRecord{0, 20, 0, 10, 20, 0}));
  EXPECT_EQ(object->bounds[1], (LineRecord{0, 0, 0, 10, 0, 0}));
  EXPECT_EQ(object->bounds[2], (LineRecord{0, 20, 30, 10, 20, 30}));
  EXPECT_EQ(object->bounds[3], (LineRecord{0, 0, 30, 10, 0, 30}));
}

TEST(Bounds, ExtremesComeFromBothPointsOfEveryLine) {
  // Each extreme sits in a different line and point, so missing any one
  // comparison shows.
  OwnedObject object({{5, 5, 5, 5, 5, 5}, {-3, 9, 5, 5, 5, 5}, {5, 5, 5, 8, -4, 5}, {5, 5, -6, 5, 5, 12}});
  computeBounds(object.get());
  EXPECT_EQ(object->bounds[0], (LineRecord{-3, 9, -6, 8, 9, -6}));
  EXPECT_EQ(object->bounds[1], (LineRecord{-3, -4, -6, 8, -4, -6}));
  EXPECT_EQ(object->bounds[2], (LineRecord{-3, 9, 12, 8, 9, 12}));
  EXPECT_EQ(object->bounds[3], (LineRecord{-3, -4, 12, 8, -4, 12}));
}

// Without lines there are no extremes, so the old bounds stay instead of becoming zero. After the
// last line is removed, computeBounds therefore still leaves the former box in place.
TEST(Bounds, ObjectWithoutLinesOrNullKeepsItsBounds) {
  OwnedObject object;
  object->bounds[1] = kC;
  computeBounds(object.get());
  cubeBounds(object.get());
  EXPECT_EQ(object->bounds[1], kC);
  computeBounds(nullptr);
  cubeBounds(nullptr);
  centreObject(nullptr);
}

// Bounds from a line list, then the cube: each row names the extremes and the
// expected half-size. The half-sizes tell the 64-bit-significand product
// (largest integer strictly below 1.42 h) from a 53-bit one and from rounding.
struct CubeCase {
  const char* name;
  LineRecord box;  // min corner (x1, y1, z1), max corner (x2, y2, z2)
  std::int32_t half;
};

class CubeBounds : public testing::TestWithParam<CubeCase> {};

TEST_P(CubeBounds, IsACubeAboutTheOrigin) {
  const CubeCase& c = GetParam();
  OwnedObject object({c.box});
  computeBounds(object.get());
  const std::vector<LineRecord> linesBefore = linesOf(object.get());
  cubeBounds(object.get());
  const std::int32_t h = c.half;
  EXPECT_EQ(object->bounds[0], (LineRecord{-h, h, -h, h, h, -h}));
  EXPECT_EQ(object->bounds[1], (LineRecord{-h, -h, -h, h, -h, -h}));
  EXPECT_EQ(object->bounds[2], (LineRecord{-h, h, h, h, h, h}));
  EXPECT_EQ(object->bounds[3], (LineRecord{-h, -h, h, h, -h, h}));
  EXPECT_EQ(linesOf(object.get()), linesBefore) << "lines must not move";
}

// The half-size is 1.42 times the largest absolute coordinate, cut to an integer. The double
// nearest to 1.42 is slightly smaller, so 100 gives just under 142 and ends as 141, and 1000 ends
// as 1419. Where the product is no whole number the deficit does not matter: 999 gives 1418.58 and
// ends as 1418. For the all-negative box, -20 counts as 20 and gives 28.
INSTANTIATE_TEST_SUITE_P(
    HalfSizes, CubeBounds,
    testing::Values(CubeCase{"LowDecidesH100", {-100, 0, -5, 50, 10, 5}, 141},
                    CubeCase{"SymmetricH50", {-50, -20, -30, 50, 20, 30}, 70},
                    CubeCase{"AllAtOrigin", {0, 0, 0, 0, 0, 0}, 0},
                    CubeCase{"H10", {0, 0, 0, 10, 0, 0}, 14},
                    CubeCase{"H999", {-999, 0, 0, 0, 0, 0}, 1418},
                    CubeCase{"H1000", {0, 0, 0, 0, 1000, 0}, 1419},
                    CubeCase{"HighFromZ", {-3, -3, -3, 1, 1, 200}, 283},
                    CubeCase{"AllNegative", {-20, -20, -20, -10, -10, -10}, 28}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Centre, ShiftsByTheTruncatedMidpoint) {
  // x 1..4, y -3..0, z 10..10: shifts -2, 1, -10.
  OwnedObject object({{1, -3, 10, 4, 0, 10}});
  // The bounds must match the lines before centring, because both are moved by the same shifts.
  // The midpoint 2.5 in x is cut to 2 and -1.5 in y to -1, so the result may sit half a unit off
  // the origin.
  computeBounds(object.get());
  centreObject(object.get());
  EXPECT_EQ(linesOf(object.get()), (std::vector<LineRecord>{{-1, -2, 0, 2, 1, 0}}));
  EXPECT_EQ(object->bounds[0], (LineRecord{-1, 1, 0, 2, 1, 0}));
  EXPECT_EQ(object->bounds[1], (LineRecord{-1, -2, 0, 2, -2, 0}));
  EXPECT_EQ(object->bounds[2], (LineRecord{-1, 1, 0, 2, 1, 0}));
  EXPECT_EQ(object->bounds[3], (LineRecord{-1, -2, 0, 2, -2, 0}));
}

// The midpoint -1.5 is cut to -1, giving -2..1. Rounding down to -2 would shift by 2 and give
// -1..2 instead.
TEST(Centre, MinusThreeToZeroShiftsByOne) {
  OwnedObject object({{-3, 0, 0, 0, 0, 0}});
  computeBounds(object.get());
  centreObject(object.get());
  EXPECT_EQ(linesOf(object.get()), (std::vector<LineRecord>{{-2, 0, 0, 1, 0, 0}}));
}

TEST(Centre, EmptyObjectWithZeroBoundsStaysAllZero) {
  OwnedObject object;
  centreObject(object.get());
  EXPECT_TRUE(isAllZero(object.object));
}

}  // namespace
