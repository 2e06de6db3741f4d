// Lines as the X server gets them: turned to y downward, clipped to the
// window so that they fit X's 16-bit coordinates, and grouped by colour.
#include "saver/segment_space.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/named_rows.h"

namespace {

using ::PrintTo;

struct ClipRow {
  std::string name;
  POINTL from, to;
  bool kept;
  Segment segment;  // when kept
};

class Clipping : public ::testing::TestWithParam<ClipRow> {};

// A 100 x 50 window: x 0..99, y 0..49 upward; X's y is 49 - y.
TEST_P(Clipping, KeepsThePartInsideTheWindow) {
  SegmentSpace space(100, 50);
  space.move(GetParam().from);
  space.line(GetParam().to);
  if (!GetParam().kept) {
    EXPECT_TRUE(space.runs().empty());
    return;
  }
  ASSERT_EQ(space.runs().size(), 1u);
  ASSERT_EQ(space.runs()[0].segments.size(), 1u);
  const Segment& s = space.runs()[0].segments[0];
  const Segment& e = GetParam().segment;
  EXPECT_EQ((std::vector<int>{s.x1, s.y1, s.x2, s.y2}), (std::vector<int>{e.x1, e.y1, e.x2, e.y2}));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Clipping,
    ::testing::Values(ClipRow{"Inside", {10, 0}, {20, 49}, true, {10, 49, 20, 0}},
                      ClipRow{"AcrossTheRightEdge", {50, 10}, {150, 10}, true, {50, 39, 99, 39}},
                      ClipRow{"AcrossTheWholeWindow", {-100, 25}, {200, 25}, true, {0, 24, 99, 24}},
                      ClipRow{"DiagonalFromBelowTheLeftCorner", {-10, -10}, {10, 10}, true, {0, 49, 10, 39}},
                      // Far beyond 16 bits, as a close object's perspective
                      // can throw a point: cut to the window, not wrapped.
                      ClipRow{"FarBeyondSixteenBits", {-2000000000, 10}, {2000000000, 10}, true, {0, 39, 99, 39}},
                      ClipRow{"WhollyLeft", {-50, 10}, {-1, 40}, false, {}},
                      ClipRow{"WhollyAbove", {0, 50}, {99, 900}, false, {}},
                      ClipRow{"PassingTheCornerOutside", {90, -20}, {120, 10}, false, {}},
                      ClipRow{"OnePoint", {5, 5}, {5, 5}, true, {5, 44, 5, 44}}),
    [](const auto& info) { return info.param.name; });

// Runs follow the colours in drawing order; setting a colour without
// drawing starts no run, and a line wholly outside draws nothing.
TEST(SegmentSpace, GroupsLinesByColourInDrawingOrder) {
  SegmentSpace space(100, 100);
  const POINTL a{0, 0}, b{10, 10}, outside{-5, -5};
  space.setColor(CLR_RED);
  space.move(a);
  space.line(b);
  space.line(a);
  space.setColor(CLR_GREEN);
  space.setColor(CLR_BLUE);
  space.move(outside);
  space.line(POINTL{-1, -9});
  space.move(a);
  space.line(b);
  space.setColor(CLR_RED);
  space.line(a);
  ASSERT_EQ(space.runs().size(), 3u);
  EXPECT_EQ(space.runs()[0].color, CLR_RED);
  EXPECT_EQ(space.runs()[0].segments.size(), 2u);
  EXPECT_EQ(space.runs()[1].color, CLR_BLUE);
  EXPECT_EQ(space.runs()[1].segments.size(), 1u);
  EXPECT_EQ(space.runs()[2].color, CLR_RED);
  space.clear();
  EXPECT_TRUE(space.runs().empty());
}

}  // namespace
