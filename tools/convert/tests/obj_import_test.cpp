// Reading OBJ text into objects: which statements become lines, how shared
// face edges are counted once, how coordinates are kept or scaled, and the
// one-line messages for malformed text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/named_rows.h"
#include "tools/convert/obj_import.h"
#include "tools/convert/tests/hostile_obj.h"

// Lines compare and print by their six coordinates.
bool operator==(const LineRecord& a, const LineRecord& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.z1 == b.z1 && a.x2 == b.x2 && a.y2 == b.y2 && a.z2 == b.z2;
}

void PrintTo(const LineRecord& r, std::ostream* out) {
  *out << "(" << r.x1 << "," << r.y1 << "," << r.z1 << ")-(" << r.x2 << "," << r.y2 << "," << r.z2 << ")";
}

namespace {

using ::PrintTo;

std::vector<LineRecord> linesOf(const WireObject& object) {
  std::vector<LineRecord> lines;
  for (const WireLine* line = object.head; line; line = line->next) lines.push_back(line->line);
  return lines;
}

const char* const kCubeCorners =
    "v -500 -500 -500\nv 500 -500 -500\nv 500 500 -500\nv -500 500 -500\n"
    "v -500 -500 500\nv 500 -500 500\nv 500 500 500\nv -500 500 500\n";

// A UV sphere as modellers make it: `segments` meridians and `rings` bands,
// triangles at the poles and quads between. segments * rings faces and
// segments * (2 * rings - 1) distinct edges.
std::string sphereObj(int segments, int rings) {
  std::string text = "v 0 0 1\n";
  for (int ring = 1; ring < rings; ++ring)
    for (int s = 0; s < segments; ++s) {
      const double polar = 3.14159265358979 * ring / rings, azimuth = 2 * 3.14159265358979 * s / segments;
      text += "v " + std::to_string(std::sin(polar) * std::cos(azimuth)) + " " +
              std::to_string(std::sin(polar) * std::sin(azimuth)) + " " + std::to_string(std::cos(polar)) + "\n";
    }
  text += "v 0 0 -1\n";
  const int south = 2 + (rings - 1) * segments;
  auto at = [&](int ring, int s) { return 2 + (ring - 1) * segments + s % segments; };
  for (int s = 0; s < segments; ++s) {
    text += "f 1 " + std::to_string(at(1, s)) + " " + std::to_string(at(1, s + 1)) + "\n";
    for (int ring = 1; ring + 1 < rings; ++ring)
      text += "f " + std::to_string(at(ring, s)) + " " + std::to_string(at(ring + 1, s)) + " " +
              std::to_string(at(ring + 1, s + 1)) + " " + std::to_string(at(ring, s + 1)) + "\n";
    text += "f " + std::to_string(at(rings - 1, s + 1)) + " " + std::to_string(at(rings - 1, s)) + " " +
            std::to_string(south) + "\n";
  }
  return text;
}

// The cube with every corner written once per face, as exporters do to give
// each face its own normal: 24 vertices, 12 distinct edges.
std::string cubeWithCornersPerFace() {
  const int faces[6][4] = {{1, 2, 3, 4}, {5, 8, 7, 6}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 8, 4}, {4, 8, 5, 1}};
  const char* corners[8] = {"-500 -500 -500", "500 -500 -500", "500 500 -500", "-500 500 -500",
                            "-500 -500 500",  "500 -500 500",  "500 500 500",  "-500 500 500"};
  std::string text;
  for (int f = 0; f < 6; ++f) {
    for (int c : faces[f]) text += std::string("v ") + corners[c - 1] + "\nvn 0 0 1\n";
    text += "f";
    for (int k = 0; k < 4; ++k) text += " " + std::to_string(f * 4 + k + 1) + "//" + std::to_string(f * 4 + k + 1);
    text += "\n";
  }
  return text;
}

// importObj with the scaling and line limit given, collecting its warnings.
bool importCollecting(std::string_view text, const std::string& name, ObjScaling scaling, WireObject* object,
                      std::string* error, std::vector<std::string>* warnings, std::size_t lineLimit = SIZE_MAX) {
  ObjImport how;
  how.scaling = scaling;
  how.lineLimit = lineLimit;
  how.warn = [warnings](const std::string& warning) { warnings->push_back(warning); };
  return importObj(text, name, how, object, error);
}

const std::string kHeaderComment = "# lnz-header 01_0000_0000_0000_00_00_00_00_0_N_\n";

// Each row: OBJ text, the scaling asked for, the number of lines expected,
// where the row is about them the exact lines, and every warning expected.
struct ImportCase {
  const char* name;
  std::string text;
  ObjScaling scaling;
  std::size_t lineCount;
  std::vector<LineRecord> lines;  // empty: not checked
  std::vector<std::string> warnings = {};
};

class ImportObj : public testing::TestWithParam<ImportCase> {};

TEST_P(ImportObj, GivesTheExpectedLines) {
  const ImportCase& c = GetParam();
  WireObject object{};
  std::string error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(importCollecting(c.text, "in.obj", c.scaling, &object, &error, &warnings)) << error;
  const std::vector<LineRecord> lines = linesOf(object);
  EXPECT_EQ(lines.size(), c.lineCount);
  EXPECT_EQ(object.lineCount, static_cast<std::int32_t>(c.lineCount));
  if (!c.lines.empty()) {
    EXPECT_EQ(lines, c.lines);
  }
  EXPECT_EQ(warnings, c.warnings);
  freeLines(&object);
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, ImportObj,
    testing::Values(
        ImportCase{"CubeAsLines",
                   std::string(kCubeCorners) +
                       "l 1 2\nl 2 3\nl 3 4\nl 4 1\nl 5 6\nl 6 7\nl 7 8\nl 8 5\nl 1 5\nl 2 6\nl 3 7\nl 4 8\n",
                   ObjScaling::Automatic, 12, {}},
        ImportCase{"CubeAsFacesSharesEachEdgeOnce",
                   std::string(kCubeCorners) + "f 1 2 3 4\nf 5 8 7 6\nf 1 5 6 2\nf 2 6 7 3\nf 3 7 8 4\nf 4 8 5 1\n",
                   ObjScaling::Automatic, 12, {}},
        ImportCase{"CubeWithCornersPerFaceSharesEdgesByPosition", cubeWithCornersPerFace(), ObjScaling::Automatic,
                   12, {}},
        ImportCase{"SphereOf500Faces", sphereObj(20, 25), ObjScaling::Automatic, 20 * (2 * 25 - 1), {}},
        ImportCase{"PointsThatShareOneHashValueStayDistinct", sameHashObj(3000), ObjScaling::Automatic, 3000, {}},
        ImportCase{"NegativeZeroIsZero", "v 0 0 0\nv -0 -0.0 0\nv 5 0 0\nf 1 3 2\n", ObjScaling::Keep, 1,
                   {{0, 0, 0, 5, 0, 0}}},
        ImportCase{"FaceEdgesInTheOrderOfTheFirstFace",
                   "v 0 0 0\nv 10 0 0\nv 10 10 0\nv 0 10 0\n"
                   "f 1 2 3\nf 3 1 4\n",
                   ObjScaling::Keep, 5,
                   {{0, 0, 0, 10, 0, 0}, {10, 0, 0, 10, 10, 0}, {10, 10, 0, 0, 0, 0},
                    {0, 0, 0, 0, 10, 0}, {0, 10, 0, 10, 10, 0}}},
        ImportCase{"PolylineGivesOneLineFewerThanPoints",
                   "v 1 1 1\nv 2 2 2\nv 3 3 3\nv 4 4 4\nl 1 2 3 4\n", ObjScaling::Keep, 3,
                   {{1, 1, 1, 2, 2, 2}, {2, 2, 2, 3, 3, 3}, {3, 3, 3, 4, 4, 4}}},
        ImportCase{"LinesAreKeptAsWrittenEvenWhenRepeated",
                   "v 1 1 1\nv 2 2 2\nl 1 2\nl 2 1\nl 1 2\nl 1 2 2\n", ObjScaling::Keep, 5,
                   {{1, 1, 1, 2, 2, 2}, {2, 2, 2, 1, 1, 1}, {1, 1, 1, 2, 2, 2}, {1, 1, 1, 2, 2, 2}, {2, 2, 2, 2, 2, 2}}},
        ImportCase{"ElementsOfFewerThanTwoDistinctPointsAreSkippedWithAWarning",
                   "v 1 1 1\nv 2 2 2\nv 1 1 1\nf 1\nl 2\nl\nf 1 3 1\nl 1 3\nf 1 2\nl 2 1\n", ObjScaling::Keep, 2,
                   {{1, 1, 1, 2, 2, 2}, {2, 2, 2, 1, 1, 1}},
                   {"in.obj:4: warning: f has fewer than two distinct points; skipped",
                    "in.obj:5: warning: l has fewer than two distinct points; skipped",
                    "in.obj:6: warning: l has fewer than two distinct points; skipped",
                    "in.obj:7: warning: f has fewer than two distinct points; skipped",
                    "in.obj:8: warning: l has fewer than two distinct points; skipped"}},
        ImportCase{"ZeroLengthLinesOfOurOwnExportAreKept",
                   kHeaderComment + "v 1 1 1\nv 2 2 2\nl 1 1\nl 2\nf 2 2 2\n", ObjScaling::Automatic, 1,
                   {{1, 1, 1, 1, 1, 1}},
                   {"in.obj:5: warning: l has fewer than two distinct points; skipped",
                    "in.obj:6: warning: f has fewer than two distinct points; skipped"}},
        ImportCase{"RelativeIndicesCountBackFromTheLastVertexSoFar",
                   "v 1 0 0\nv 2 0 0\nl -2 -1\nv 3 0 0\nl -1 -3 1/7\n", ObjScaling::Keep, 3,
                   {{1, 0, 0, 2, 0, 0}, {3, 0, 0, 1, 0, 0}, {1, 0, 0, 1, 0, 0}}},
        ImportCase{"VertexWithWeightKeepsItsPoint", "v 7 8 9 0.25\nv -7 -8 -9 1\nl 1 2\n", ObjScaling::Keep, 1,
                   {{7, 8, 9, -7, -8, -9}}},
        ImportCase{"VertexWithColourKeepsItsPoint", "v 7 8 9 0.5 0.25 1\nv -7 -8 -9 255 0 17\nl 1 2\n",
                   ObjScaling::Keep, 1, {{7, 8, 9, -7, -8, -9}}},
        ImportCase{"OtherStatementsAreSkipped",
                   "# a comment\nmtllib box.mtl\no Box\ng side\ns off\nusemtl red\n"
                   "v 1 2 3 # a corner\nvt 0.5 0.5\nvn 0 0 1\nv 4 5 6\nvp 0.1\np 1\n\r\n  \t\n"
                   "curv 0 1 1 2\nf 1/1/1 2/1/1 1//1\n",
                   ObjScaling::Keep, 1, {{1, 2, 3, 4, 5, 6}}},
        ImportCase{"FractionsAreScaledToFillTheRange", "v 0 0 0\nv 2 1 0.5\nl 1 2\n", ObjScaling::Automatic, 1,
                   {{-999, -499, -249, 1000, 500, 250}}},
        ImportCase{"IntegersOutOfRangeAreScaled", "v 0 0 0\nv 2000 0 0\nl 1 2\n", ObjScaling::Automatic, 1,
                   {{-999, 0, 0, 1000, 0, 0}}},
        ImportCase{"FitScalesEvenFileCoordinates", "v 0 0 0\nv 10 0 0\nv 5 4 0\nl 1 2 3\n", ObjScaling::Fit, 2,
                   {{-999, -399, 0, 1000, -399, 0}, {1000, -399, 0, 0, 400, 0}}},
        ImportCase{"SubnormalCoordinatesFitTheRange", "v 0 0 0\nv 1e-323 5e-324 -1e-323\nl 1 2\n", ObjScaling::Fit, 1,
                   {{-999, -499, 1000, 1000, 500, -999}}},
        ImportCase{"TheLargestCoordinatesFitTheRange", "v -1.7e308 0 1e-300\nv 1.7e308 1.7e308 0\nl 1 2\n",
                   ObjScaling::Automatic, 1, {{-999, -499, 0, 1000, 500, 0}}},
        ImportCase{"AUnitCubeWithoutTheHeaderCommentIsScaled",
                   "v -1 -1 -1\nv 1 -1 -1\nv 1 1 1\nf 1 2 3\n", ObjScaling::Automatic, 3,
                   {{-999, -999, -999, 1000, -999, -999}, {1000, -999, -999, 1000, 1000, 1000},
                    {1000, 1000, 1000, -999, -999, -999}}},
        ImportCase{"WholeNumbersInRangeAreKeptWithTheHeaderComment",
                   kHeaderComment + "v -999 0.0 1000\nv 1e3 -5 +7\nl 1 2\n", ObjScaling::Automatic, 1,
                   {{-999, 0, 1000, 1000, -5, 7}}},
        ImportCase{"FractionsAreScaledEvenWithTheHeaderComment", kHeaderComment + "v 0 0 0\nv 2 1 0.5\nl 1 2\n",
                   ObjScaling::Automatic, 1, {{-999, -499, -249, 1000, 500, 250}}},
        ImportCase{"KeepAcceptsFileCoordinates", "v -999 0 1000\nv 3 4 5\nl 1 2\n", ObjScaling::Keep, 1,
                   {{-999, 0, 1000, 3, 4, 5}}},
        ImportCase{"UnusedVerticesDoNotCount", "v 0 0 0\nv 0.5 99999 -3\nv 1000 0 0\nl 1 3\n", ObjScaling::Keep, 1,
                   {{0, 0, 0, 1000, 0, 0}}},
        ImportCase{"NoElementsGiveAnEmptyObjectAndAWarning", "v 1 2 3\n", ObjScaling::Automatic, 0, {},
                   {"in.obj: warning: no lines or faces; the object is empty"}},
        ImportCase{"OnlySkippedElementsGiveAnEmptyObject", "v 1 2 3\nf 1 1 1\n", ObjScaling::Automatic, 0, {},
                   {"in.obj:2: warning: f has fewer than two distinct points; skipped",
                    "in.obj: warning: no lines or faces; the object is empty"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A picture of part of a huge text: the lines of the first elements, up to
// the limit, and nothing after them is read, not even a fault.
TEST(ImportObjLineLimit, TakesTheFirstLinesAndReadsNoFurther) {
  WireObject object{};
  std::string error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(importCollecting("v 0 0 0\nv 1 0 0\nv 1 1 0\nl 1 2\nf 1 2 3\nl 1 3\nl 9 9\n", "in.obj",
                               ObjScaling::Keep, &object, &error, &warnings, 3))
      << error;
  EXPECT_EQ(linesOf(object), (std::vector<LineRecord>{{0, 0, 0, 1, 0, 0}, {0, 0, 0, 1, 0, 0}, {1, 0, 0, 1, 1, 0}}))
      << "the line, then the face's first two edges";
  EXPECT_EQ(warnings, std::vector<std::string>{});
  freeLines(&object);
}

TEST(ImportObjHeader, ReadsTheHeaderComment) {
  WireObject object{};
  std::string error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(importCollecting("# lnz-header 05_0100_0200_0300_10_20_30_07_2_Y_  \r\nv 0 0 0\nv 1 0 0\nl 1 2\n",
                               "in.obj", ObjScaling::Automatic, &object, &error, &warnings))
      << error;
  const ObjectHeader& h = object.header;
  EXPECT_EQ((std::vector<int>{h.setting1, h.setting2, h.setting3, h.setting4, h.setting5, h.setting6, h.setting7,
                              h.setting8, h.setting9, h.settingFlag}),
            (std::vector<int>{5, 100, 200, 300, 10, 20, 30, 7, 2, 1}));
  freeLines(&object);
}

// A new object's header line is all zeros; read back, its first setting
// becomes 1.
TEST(ImportObjHeader, WithoutTheCommentTheHeaderIsANewObjectsAsRead) {
  WireObject object{};
  std::string error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(importCollecting("v 0 0 0\nv 1 0 0\nl 1 2\n", "in.obj", ObjScaling::Automatic, &object, &error,
                               &warnings))
      << error;
  const ObjectHeader& h = object.header;
  EXPECT_EQ((std::vector<int>{h.setting1, h.setting2, h.setting3, h.setting4, h.setting5, h.setting6, h.setting7,
                              h.setting8, h.setting9, h.settingFlag}),
            (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  freeLines(&object);
}

// Each row: OBJ text and the one line of the message, which names the file
// and the line at fault.
struct FailureCase {
  const char* name;
  std::string text;
  ObjScaling scaling;
  std::string message;
};

class ImportObjFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(ImportObjFailure, NamesTheFileAndLineAndLeavesNoObject) {
  const FailureCase& c = GetParam();
  WireObject object{};
  const LineRecord stale{1, 2, 3, 4, 5, 6};
  appendLine(&object, &stale);
  std::string error;
  std::vector<std::string> warnings;
  EXPECT_FALSE(importCollecting(c.text, "bad.obj", c.scaling, &object, &error, &warnings));
  EXPECT_EQ(error, c.message);
  EXPECT_EQ(object.head, nullptr);
  freeLines(&object);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ImportObjFailure,
    testing::Values(
        FailureCase{"VertexWithTwoNumbers", "v 1 2\n", ObjScaling::Automatic,
                    "bad.obj:1: v needs 3 numbers (4 with a weight, 6 with a colour), not 2"},
        FailureCase{"VertexWithFiveNumbers", "v 1 2 3 4 5\n", ObjScaling::Automatic,
                    "bad.obj:1: v needs 3 numbers (4 with a weight, 6 with a colour), not 5"},
        FailureCase{"VertexWithSevenNumbers", "v 1 2 3 4 5 6 7\n", ObjScaling::Automatic,
                    "bad.obj:1: v needs 3 numbers (4 with a weight, 6 with a colour), not 7"},
        FailureCase{"WordForAColour", "v 1 2 3 0.5 red 0.5\n", ObjScaling::Automatic,
                    "bad.obj:1: \"red\" is not a number"},
        FailureCase{"WordForANumber", "# fine\nv 1 two 3\n", ObjScaling::Automatic,
                    "bad.obj:2: \"two\" is not a number"},
        FailureCase{"NotANumberAtAll", "v 1 2 nan\n", ObjScaling::Automatic, "bad.obj:1: \"nan\" is not a number"},
        FailureCase{"InfiniteNumber", "v 1 2 -inf\n", ObjScaling::Automatic, "bad.obj:1: \"-inf\" is not a number"},
        FailureCase{"TwoSigns", "v 1 2 +-3\n", ObjScaling::Automatic, "bad.obj:1: \"+-3\" is not a number"},
        FailureCase{"NumberWithTrailingText", "v 1 2 3x\n", ObjScaling::Automatic, "bad.obj:1: \"3x\" is not a number"},
        FailureCase{"IndexBeyondTheVertices", "v 0 0 0\nv 1 1 1\nv 2 2 2\nl 1 2\nl 3 4\n", ObjScaling::Automatic,
                    "bad.obj:5: vertex 4 is not defined (3 defined so far)"},
        FailureCase{"IndexZero", "v 0 0 0\nl 0 1\n", ObjScaling::Automatic,
                    "bad.obj:2: vertex 0 is not defined (1 defined so far)"},
        FailureCase{"VertexDefinedOnlyLater", "v 0 0 0\nl 1 2\nv 1 1 1\n", ObjScaling::Automatic,
                    "bad.obj:2: vertex 2 is not defined (1 defined so far)"},
        FailureCase{"RelativeIndexBeforeTheFirst", "v 0 0 0\nv 1 1 1\nf -1 -2 -3\n", ObjScaling::Automatic,
                    "bad.obj:3: vertex -3 is not defined (2 defined so far)"},
        FailureCase{"HugeIndex", "v 0 0 0\nl 1 99999999999999999999999\n", ObjScaling::Automatic,
                    "bad.obj:2: vertex 99999999999999999999999 is not defined (1 defined so far)"},
        FailureCase{"WordForAnIndex", "v 0 0 0\nl 1 x\n", ObjScaling::Automatic,
                    "bad.obj:2: \"x\" is not a vertex index"},
        FailureCase{"FaultAfterASkippedElement", "v 0 0 0\nf 1\nl 1 2\n", ObjScaling::Automatic,
                    "bad.obj:3: vertex 2 is not defined (1 defined so far)"},
        FailureCase{"ShortHeaderComment", "# lnz-header 01_0000\n", ObjScaling::Automatic,
                    "bad.obj:1: lnz-header needs the 34 characters of a header line, not 7"},
        FailureCase{"HeaderCommentWithANegativeSetting", "# lnz-header 05_0100_-100_0300_10_20_30_07_2_Y_\n",
                    ObjScaling::Automatic, "bad.obj:1: lnz-header holds a setting that does not fit its columns"},
        FailureCase{"KeepRefusesFractions", "v 0 0 0\nv 1 2.5 0\nl 1 2\n", ObjScaling::Keep,
                    "bad.obj:2: 2.5 is not a whole number within -999..1000, and --keep forbids scaling"},
        FailureCase{"KeepRefusesLargeNumbers", "v 0 0 0\n\nv 1 2 1001\nf 1 2 1\n", ObjScaling::Keep,
                    "bad.obj:3: 1001 is not a whole number within -999..1000, and --keep forbids scaling"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
