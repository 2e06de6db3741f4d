// The shipped reference axes and example objects must read back whole.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "model/object_file.h"
#include "model/tests/object_builders.h"

namespace {

struct ShippedFile {
  const char* name;
  const char* path;  // relative to the source tree
  int lines;         // 0: any number
};

using ::PrintTo;

class ShippedFiles : public testing::TestWithParam<ShippedFile> {};

// Each file is read from the source tree, and the line count the reader reports is checked against
// the file's size and the expected number.
TEST_P(ShippedFiles, ReadWholeWithCoordinatesInTheEditorsRange) {
  const ShippedFile& f = GetParam();
  const std::string path = std::string(SOURCE_DIR) + "/" + f.path;
  OwnedObject object;
  // Fatal on failure, because the checks below rely on the line count of a completed read.
  ASSERT_EQ(readObjectFile(path.c_str(), object.get(), false, false), OBJ_OK);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // Ties the lines read to the bytes on disk, so text left over after the last full record fails
  // the test. The cube's 12 lines need 36 + 12 * 44 = 564 bytes.
  EXPECT_EQ(info.st_size, OBJECT_HEADER_SIZE + OBJECT_RECORD_SIZE * object->lineCount) << "no partial record";
  if (f.lines) {
    EXPECT_EQ(object->lineCount, f.lines);
  }
  // Files listed with 0 lines skip the exact count, so this is what keeps an empty one from
  // passing.
  EXPECT_GT(object->lineCount, 0);

  // Read again with clamping: nothing may move, so every coordinate was
  // already within -999..1000.
  OwnedObject unclamped;
  ASSERT_EQ(readObjectFile(path.c_str(), unclamped.get(), false, true), OBJ_OK);
  for (const LineRecord& r : linesOf(unclamped.get()))
    for (int v : {r.x1, r.y1, r.z1, r.x2, r.y2, r.z2}) {
      EXPECT_GE(v, -999);
      EXPECT_LE(v, 1000);
    }
}

// The last argument turns each row's name into the test's suffix. GoogleTest accepts only letters,
// digits and underscores there, and the names must differ.
INSTANTIATE_TEST_SUITE_P(Files, ShippedFiles,
                         testing::Values(ShippedFile{"ReferenceAxes", "data/praxolin.dat", 15},
                                         ShippedFile{"Cube", "examples/cube.lnz", 12},
                                         ShippedFile{"Pyramid", "examples/pyramid.lnz", 8},
                                         ShippedFile{"House", "examples/house.lnz", 0},
                                         ShippedFile{"Star", "examples/star.lnz", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
