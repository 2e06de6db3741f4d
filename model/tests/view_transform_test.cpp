/*
 * Checks the steps that take an object's lines from model coordinates to drawing calls: fitting to
 * a pane, rotation, depth shift, perspective, translation and drawing. Each step is first tested
 * alone against integers worked out by hand, which pin down truncation toward zero. The combined
 * pass is then compared with the separate steps run in turn on random lines. Drawing goes to a
 * RecordingPresentationSpace, whose list of calls is compared in order. Fitting and rotation also
 * change the bounds, while the other steps leave them as they were.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "model/tests/object_builders.h"
#include "model/view_transform.h"
#include "platform/testing/recording_ps.h"

namespace {

using ::PrintTo;

using Op = RecordingPresentationSpace::Op;
using Call = RecordingPresentationSpace::Call;

// The mixed signs and small values separate truncation from rounding and flooring: at a factor of
// 0.15, -999 becomes -149.85 and must end as -149, and -1 must end as 0.
const LineRecord kProbe{1000, -999, 500, 7, 0, -1};

// scaleToPane: rectangles that change nothing, and the factor
// min(width, height) / 2000 in single precision with truncation.
struct ScaleCase {
  const char* name;
  bool nullPane;
  RECTL pane;
  LineRecord expected;
};

class ScaleToPane : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleToPane, ScalesLinesButNotBounds) {
  const ScaleCase& c = GetParam();
  OwnedObject object({kProbe});
  // Storing the probe in the bounds as well makes an unwanted scaling of them visible, since the
  // same numbers change in the line list.
  object->bounds[2] = kProbe;
  scaleToPane(object.get(), c.nullPane ? nullptr : &c.pane);
  EXPECT_EQ(linesOf(object.get()), std::vector<LineRecord>{c.expected});
  EXPECT_EQ(object->bounds[2], kProbe);
}

// The shorter side decides, so 400 x 300 and 300 x 400 share the factor 300 / 2000 = 0.15 and the
// same result: 1000 gives 150, 500 gives 75 and 7 gives 1.05, cut to 1. A side of 2000 gives
// factor 1. A null or empty rectangle leaves the lines unscaled instead of shrinking them to 0.
INSTANTIATE_TEST_SUITE_P(
    Panes, ScaleToPane,
    testing::Values(ScaleCase{"NullRectangle", true, {}, kProbe},
                    ScaleCase{"ZeroWidth", false, {0, 0, 0, 300}, kProbe},
                    ScaleCase{"ZeroHeight", false, {0, 0, 400, 0}, kProbe},
                    ScaleCase{"Wide400x300", false, {0, 0, 400, 300}, {150, -149, 75, 1, 0, 0}},
                    ScaleCase{"Tall300x400", false, {0, 0, 300, 400}, {150, -149, 75, 1, 0, 0}},
                    ScaleCase{"Square2000", false, {0, 0, 2000, 2000}, kProbe}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScaleToPane, ObjectWithoutLinesIsLeftAlone) {
  OwnedObject object;
  const RECTL pane{0, 0, 400, 300};
  scaleToPane(object.get(), &pane);
  EXPECT_EQ(object->head, nullptr);
}

// fitToPane with a box of extents 1000 (X), 500 (Y) and 200 (Z) in a
// 400 x 300 pane: ratios 3.3333, 1.6667, 0.6667, so X decides.
OwnedObject* boxedObject() {
  // The line reaches y -1000, far outside the box's 250, so a factor taken from the lines instead
  // of the bounds would give other results. The caller owns the returned object, and the tests
  // hold it in a unique_ptr.
  auto* object = new OwnedObject({{1000, -1000, 500, 900, 100, -100}});
  (*object)->bounds[0] = {-500, 250, -100, 500, 250, -100};
  (*object)->bounds[1] = {-500, -250, -100, 500, -250, -100};
  (*object)->bounds[2] = {-500, 250, 100, 500, 250, 100};
  (*object)->bounds[3] = {-500, -250, 100, 500, -250, 100};
  return object;
}

// A nonzero limitMargin caps the margin at 1, and zero lets a larger margin through. The field
// edge0 is the expected first edge of the bounds.
struct FitCase {
  const char* name;
  float margin;
  std::int32_t limitMargin;
  LineRecord line;
  LineRecord edge0;
};

class FitToPane : public testing::TestWithParam<FitCase> {};

TEST_P(FitToPane, ScalesLinesAndBoundsByMarginOverLargestRatio) {
  const FitCase& c = GetParam();
  std::unique_ptr<OwnedObject> object(boxedObject());
  const RECTL pane{0, 0, 400, 300};
  fitToPane(object->get(), &pane, c.margin, c.limitMargin);
  EXPECT_EQ(linesOf(object->get()), std::vector<LineRecord>{c.line});
  EXPECT_EQ((*object)->bounds[0], c.edge0);
  // Edge 3 lies at depth 100 and edge 0 at -100. Truncation toward zero treats both signs alike,
  // so they must still be opposites after scaling, such as 29 and -29.
  EXPECT_EQ((*object)->bounds[3].z2, -(*object)->bounds[0].z1) << "every edge is scaled";
}

// The factor is the margin divided by 3.3333. A margin of 0.99 gives 0.297, so 1000 becomes 297,
// 500 becomes 148.5 and is cut to 148, and the bound 250 becomes 74. A margin of 1.5 capped at 1
// gives 0.3, and uncapped it gives 0.45, where 250 becomes 112.5 and is cut to 112.
INSTANTIATE_TEST_SUITE_P(
    Margins, FitToPane,
    testing::Values(FitCase{"EditorMargin", 0.99f, 1, {297, -297, 148, 267, 29, -29}, {-148, 74, -29, 148, 74, -29}},
                    FitCase{"LimitedMargin1_5IsOne", 1.5f, 1, {300, -300, 150, 270, 30, -30}, {-150, 75, -30, 150, 75, -30}},
                    FitCase{"UnlimitedMargin1_5", 1.5f, 0, {450, -450, 225, 405, 45, -45}, {-225, 112, -45, 225, 112, -45}}),
    [](const auto& info) { return std::string(info.param.name); });

// Both cases would lead to a division by zero: a box without extent has a largest ratio of 0, and
// a pane of height 0 has a shorter side of 0.
TEST(FitToPane, ZeroBoundsOrEmptyPaneChangeNothing) {
  OwnedObject object({kProbe});
  const RECTL pane{0, 0, 400, 300};
  fitToPane(object.get(), &pane, 0.99f, 1);
  EXPECT_EQ(linesOf(object.get()), std::vector<LineRecord>{kProbe});

  std::unique_ptr<OwnedObject> boxed(boxedObject());
  const RECTL flat{0, 0, 400, 0};
  fitToPane(boxed->get(), &flat, 0.99f, 1);
  EXPECT_EQ((*boxed)->bounds[0].x2, 500);
}

// rotateObject: each row turns one point; the results tell truncation from
// rounding and fix the order of the axes (Z, then Y, then X).
struct RotationCase {
  const char* name;
  float x, y, z;
  LineRecord in;
  LineRecord out;
};

class RotateObject : public testing::TestWithParam<RotationCase> {};

TEST_P(RotateObject, TurnsLinesAndBoundsIntoTheDestination) {
  const RotationCase& c = GetParam();
  OwnedObject source({c.in});
  source->bounds[1] = c.in;
  // The nines are stale content that the rotation must overwrite, while the header value 42 set
  // next must survive because only lines and bounds are written.
  OwnedObject destination({{9, 9, 9, 9, 9, 9}});
  destination->header.setting3 = 42;
  rotateObject(source.get(), destination.get(), c.x, c.y, c.z);
  EXPECT_EQ(linesOf(destination.get()), std::vector<LineRecord>{c.out});
  EXPECT_EQ(destination->bounds[1], c.out);
  EXPECT_EQ(destination->header.setting3, 42);
  EXPECT_EQ(linesOf(source.get()), std::vector<LineRecord>{c.in}) << "the source is never changed";
}

// The angles are radians, and 1.5705 lies just below a quarter turn. Its sine is slightly under 1,
// so 1000 becomes 999 after truncation, and its cosine leaves about 0.3, which becomes 0.
// XAndYActAfterZ fixes the order: Y takes (1000, 0, 0) to about (0, 0, -1000) and X then takes
// that to y 999. With X first, the point would stay on the x axis and end at z -999.
INSTANTIATE_TEST_SUITE_P(
    Angles, RotateObject,
    testing::Values(
        RotationCase{"NoAngleCopiesExactly", 0, 0, 0, {123, -456, 789, -1000, 1000, 0}, {123, -456, 789, -1000, 1000, 0}},
        RotationCase{"QuarterAboutZTruncates", 0, 0, 1.5705f, {1000, 0, 0, -1000, 0, 0}, {0, 999, 0, 0, -999, 0}},
        RotationCase{"QuarterAboutX", 1.5705f, 0, 0, {0, 1000, 0, 0, 0, 0}, {0, 0, 999, 0, 0, 0}},
        RotationCase{"QuarterAboutY", 0, 1.5705f, 0, {1000, 0, 0, 0, 0, 0}, {0, 0, -999, 0, 0, 0}},
        RotationCase{"XAndYActAfterZ", 1.5705f, 1.5705f, 0, {1000, 0, 0, 0, 0, 0}, {0, 999, 0, 0, 0, 0}},
        RotationCase{"XAndZ", 1.5705f, 0, 1.5705f, {1000, 0, 0, 0, 0, 0}, {0, 0, 999, 0, 0, 0}},
        RotationCase{"ThirtyDegreesAboutZ", 0, 0, 0.5235f, {1000, 0, 0, 0, 0, 0}, {866, 499, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The bounds are turned independently of the line list, so an empty source must not cause an early
// return before the four edges are written.
TEST(RotateObject, SourceWithoutLinesStillWritesTheBounds) {
  OwnedObject source;
  for (LineRecord& edge : source->bounds) edge = {1000, 0, 0, 0, 0, 0};
  OwnedObject destination;
  rotateObject(source.get(), &destination.object, 0, 0, 1.5705f);
  for (const LineRecord& edge : destination->bounds) EXPECT_EQ(edge, (LineRecord{0, 999, 0, 0, 0, 0}));
}

// Rotation fills the lines the destination already has and adds none, so the second and third
// source lines are dropped. A caller must give the destination enough lines beforehand.
TEST(RotateObject, ShorterDestinationStopsAtItsEnd) {
  OwnedObject source({{1, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0}});
  OwnedObject destination({{0, 0, 0, 0, 0, 0}});
  rotateObject(source.get(), destination.get(), 0, 0, 0);
  EXPECT_EQ(linesOf(destination.get()), (std::vector<LineRecord>{{1, 0, 0, 0, 0, 0}}));
}

// projectPerspective with distance 1200: a linear foreshortening x (1 - z/d).
struct PerspectiveCase {
  const char* name;
  LineRecord in;
  LineRecord out;
};

class ProjectPerspective : public testing::TestWithParam<PerspectiveCase> {};

TEST_P(ProjectPerspective, ForeshortensByDepth) {
  const PerspectiveCase& c = GetParam();
  OwnedObject object({c.in});
  object->bounds[0] = c.in;
  projectPerspective(object.get(), 1200);
  EXPECT_EQ(linesOf(object.get()), std::vector<LineRecord>{c.out});
  EXPECT_EQ(object->bounds[0], c.in);
}

// At distance 1200, depth 600 gives the factor 1 - 600 / 1200 = 0.5, so 100 becomes 50, and depth
// -600 gives 1.5 and 150. Depth 1200 collapses to 0, and 2400 gives -1, which flips the signs. In
// the last row, 99 at depth 300 becomes 74.25, cut to 74. The depths themselves stay unchanged.
INSTANTIATE_TEST_SUITE_P(
    Depths, ProjectPerspective,
    testing::Values(PerspectiveCase{"AtZeroDepth", {100, 100, 0, 100, 100, 600}, {100, 100, 0, 50, 50, 600}},
                    PerspectiveCase{"Nearer", {100, 100, -600, 100, 100, 1200}, {150, 150, -600, 0, 0, 1200}},
                    PerspectiveCase{"BeyondMirrors", {100, 100, 2400, 99, 99, 300}, {-100, -100, 2400, 74, 74, 300}}),
    [](const auto& info) { return std::string(info.param.name); });

// Distance 0 switches the projection off; as a divisor it would have no meaning.
TEST(ProjectPerspective, ZeroDistanceLeavesTheObject) {
  OwnedObject object({kProbe});
  projectPerspective(object.get(), 0);
  EXPECT_EQ(linesOf(object.get()), std::vector<LineRecord>{kProbe});
}

TEST(DepthAndTranslation, NeutralArgumentsChangeNothingAndBoundsNeverMove) {
  OwnedObject object({kProbe});
  object->bounds[3] = kProbe;
  shiftDepth(object.get(), 0.0f);
  translateLines(object.get(), 0, 0);
  EXPECT_EQ(linesOf(object.get()), std::vector<LineRecord>{kProbe});

  // Every call truncates and the next one starts from the stored integer: 500 + 10.75 is kept as
  // 510, and 510 - 20.5 = 489.5 is kept as 489. One combined shift of -9.75 would have given 490,
  // so two shifts cannot be merged freely.
  shiftDepth(object.get(), 10.75f);
  EXPECT_EQ(linesOf(object.get()), (std::vector<LineRecord>{{1000, -999, 510, 7, 0, 9}}));
  shiftDepth(object.get(), -20.5f);
  EXPECT_EQ(linesOf(object.get()), (std::vector<LineRecord>{{1000, -999, 489, 7, 0, -11}}));
  translateLines(object.get(), 215, -141);
  EXPECT_EQ(linesOf(object.get()), (std::vector<LineRecord>{{1215, -1140, 489, 222, -141, -11}}));
  EXPECT_EQ(object->bounds[3], kProbe);
}

TEST(DrawLines, DrawsEveryLineAsMoveThenLineInListOrder) {
  // The depth 99 must not reach the calls. The second line starts and ends at the same point and
  // still has to produce both a move and a line.
  OwnedObject object({{1, 2, 99, 3, 4, 99}, {5, 6, 0, 5, 6, 0}});
  RecordingPresentationSpace space;
  drawLines(object.get(), &space);
  const std::vector<Call> expected{{Op::Move, 0, {1, 2}}, {Op::Line, 0, {3, 4}}, {Op::Move, 0, {5, 6}},
                                   {Op::Line, 0, {5, 6}}};
  EXPECT_EQ(space.calls, expected);

  OwnedObject empty;
  RecordingPresentationSpace untouched;
  drawLines(empty.get(), &untouched);
  EXPECT_TRUE(untouched.calls.empty());
}

// Lines go out in batches: none is lost or drawn twice where one batch ends
// and the next begins.
TEST(DrawLines, EveryLineOnceAcrossBatches) {
  // The counts lie just below, on and just above 256, then on and just above 256 + 16384 = 16640,
  // and finally 5 past 256 + 2 * 16384 = 33024, so several boundaries are crossed with a short
  // remainder at the end.
  for (int count : {255, 256, 257, 256 + 16384, 256 + 16384 + 1, 256 + 2 * 16384 + 5}) {
    std::vector<LineRecord> lines;
    std::vector<Call> expected;
    for (int i = 0; i < count; ++i) {
      // The coordinates depend on i, so a line that is lost, repeated or out of order changes the
      // recorded sequence and not merely its length.
      lines.push_back({i, -i, 0, i + 1, 2 * i, 0});
      expected.push_back({Op::Move, 0, {i, -i}});
      expected.push_back({Op::Line, 0, {i + 1, 2 * i}});
    }
    OwnedObject object(lines);
    RecordingPresentationSpace space;
    drawLines(object.get(), &space);
    EXPECT_TRUE(space.calls == expected) << count << " lines";
  }
}

}  // namespace

namespace {

using ::PrintTo;

// The one-pass chain against the four operations in turn, on random lines
// with every step switched on and off; the destination may be longer.
struct ChainCase {
  const char* name;
  float angleX, angleY, angleZ;
  float offset;
  std::int32_t distance;
  int extraDestinationLines;
  int magnitude = 1500;  // coordinates are drawn from -magnitude..magnitude
};

class TransformForView : public testing::TestWithParam<ChainCase> {};

TEST_P(TransformForView, EqualsTheFourOperationsInTurn) {
  const ChainCase& c = GetParam();
  // The fixed seed gives the same 500 lines on every run with the same library, so a failing row
  // can be repeated.
  std::mt19937 random(99);
  std::uniform_int_distribution<int> coordinate(-c.magnitude, c.magnitude);
  OwnedObject source;
  for (int i = 0; i < 500; ++i) {
    const LineRecord r{coordinate(random), coordinate(random), coordinate(random),
                       coordinate(random), coordinate(random), coordinate(random)};
    appendLine(source.get(), &r);
  }
  computeBounds(source.get());
  OwnedObject stepwise(linesOf(source.get()));
  OwnedObject onePass(linesOf(source.get()));
  // These lines have no counterpart in the source to be rotated from. Whatever the separate steps
  // do to them, the single pass has to do as well, so both destinations receive identical ones.
  for (int i = 0; i < c.extraDestinationLines; ++i) {
    const LineRecord r{i * 10, -i * 10, i, 700, 800, 900};
    appendLine(stepwise.get(), &r);
    appendLine(onePass.get(), &r);
  }

  // The order matters: rotation fills the destination from the source and the rest work on it in
  // place. The projection needs the shifted depth, and the translation comes last because the
  // projection would otherwise foreshorten the offset 215, 141 too.
  rotateObject(source.get(), stepwise.get(), c.angleX, c.angleY, c.angleZ);
  shiftDepth(stepwise.get(), c.offset);
  projectPerspective(stepwise.get(), c.distance);
  translateLines(stepwise.get(), 215, 141);
  transformForView(source.get(), onePass.get(), c.angleX, c.angleY, c.angleZ, c.offset, c.distance, 215, 141);

  EXPECT_EQ(linesOf(onePass.get()), linesOf(stepwise.get()));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(onePass->bounds[i], stepwise->bounds[i]);

  // Drawn in the same pass: the same lines and bounds, and the calls of
  // drawing them afterwards.
  OwnedObject fresh(linesOf(source.get()));
  // The object onePass already holds transformed lines, so the drawing variant gets a destination
  // of its own, prepared with the same extra lines.
  for (int i = 0; i < c.extraDestinationLines; ++i) {
    const LineRecord r{i * 10, -i * 10, i, 700, 800, 900};
    appendLine(fresh.get(), &r);
  }
  RecordingPresentationSpace inOnePass, afterwards;
  transformAndDrawForView(source.get(), fresh.get(), c.angleX, c.angleY, c.angleZ, c.offset, c.distance, 215, 141,
                          &inOnePass);
  drawLines(stepwise.get(), &afterwards);
  EXPECT_EQ(linesOf(fresh.get()), linesOf(stepwise.get()));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(fresh->bounds[i], stepwise->bounds[i]);
  EXPECT_TRUE(inOnePass.calls == afterwards.calls);
  // Each line makes two calls, so 500 lines must leave 1000 and the longer destination 1006. This
  // also rules out two empty recordings passing as equal.
  EXPECT_EQ(inOnePass.calls.size(), 2 * linesOf(stepwise.get()).size());
}

// In the last two rows, coordinates up to 2000000000 fit in 32 bits but the results may not: a
// shift of 2.0e9 can raise a depth to 4000000000, beyond 2147483647. The test demands that both
// ways agree on such values, so the limiting must happen at the same stages in each.
INSTANTIATE_TEST_SUITE_P(
    Steps, TransformForView,
    testing::Values(ChainCase{"EditorLike", 0.5235f, 1.5705f, 0.1745f, 0.0f, 1302, 0},
                    ChainCase{"WithDepthShift", 0.3f, -2.0f, 4.0f, -123.75f, 900, 0},
                    ChainCase{"NoPerspective", 1.0f, 2.0f, 3.0f, 10.5f, 0, 0},
                    ChainCase{"NoAngles", 0.0f, 0.0f, 0.0f, 0.0f, 1200, 0},
                    ChainCase{"LongerDestination", 0.2f, 0.4f, 0.6f, 7.25f, 1000, 3},
                    ChainCase{"ResultsBeyond32BitsSaturate", 0.7f, 0.8f, 0.9f, 0.0f, 1000, 0, 2000000000},
                    ChainCase{"DepthShiftBeyond32Bits", 0.0f, 0.0f, 0.0f, 2.0e9f, 0, 0, 2000000000}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
