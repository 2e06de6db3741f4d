// Writing objects as OBJ text, and the round trip object file -> OBJ ->
// object file, which must give back the same bytes.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "model/object_file.h"
#include "tools/convert/obj_export.h"
#include "tools/convert/obj_import.h"

namespace {

// Everything written to a descriptor, through a memory file.
template <typename Write>
std::string writtenBy(Write write) {
  const int fd = memfd_create("written", 0);
  EXPECT_GE(fd, 0);
  EXPECT_TRUE(write(fd));
  std::string bytes(static_cast<std::size_t>(lseek(fd, 0, SEEK_END)), '\0');
  EXPECT_EQ(pread(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  close(fd);
  return bytes;
}

// As the program reads an OBJ by default; our own export gives no warning.
ObjImport ownExport() {
  ObjImport how;
  how.warn = [](const std::string& warning) { ADD_FAILURE() << "warning: " << warning; };
  return how;
}

std::string objOf(const WireObject* object) {
  return writtenBy([&](int fd) { return exportObj(fd, object); });
}

std::string lnzOf(const WireObject* object) {
  return writtenBy([&](int fd) { return writeObjectData(fd, object) == OBJ_OK; });
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(ExportObj, OneVertexPerDistinctPointInFirstUseOrder) {
  WireObject object{};
  object.header = {5, 100, 200, 300, 10, 20, 30, 7, 2, 1};
  for (const LineRecord& line : {LineRecord{0, 0, 0, 1, 0, 0}, LineRecord{1, 0, 0, 1, -1, 0},
                                 LineRecord{1, -1, 0, 0, 0, 0}, LineRecord{-999, 1000, 5, -999, 1000, 5}})
    appendLine(&object, &line);
  EXPECT_EQ(objOf(&object),
            "# praxolin-convert\n"
            "# lnz-header 05_0100_0200_0300_10_20_30_07_2_Y_\n"
            "v 0 0 0\nv 1 0 0\nv 1 -1 0\nv -999 1000 5\n"
            "l 1 2\nl 2 3\nl 3 1\nl 4 4\n");
  freeLines(&object);
}

TEST(ExportObj, EmptyObjectHasOnlyItsComments) {
  WireObject object{};
  EXPECT_EQ(objOf(&object), "# praxolin-convert\n# lnz-header 00_0000_0000_0000_00_00_00_00_0_N_\n");
}

// Far more points than the table starts with, many shared, and lines of
// length zero: the numbering must survive the table's growth, and the text
// must read back as the same lines.
TEST(ExportObj, ManyPointsReadBackAsTheSameLines) {
  WireObject object{};
  object.header.setting1 = 1;  // as a read leaves it
  for (int i = 0; i < 20000; ++i) {
    const LineRecord line{i % 1999 - 999, (i * 7) % 1999 - 999, (i * 13) % 211 - 105,
                          (i * 17) % 1999 - 999, i % 3, -(i % 999)};
    appendLine(&object, &line);
    if (i % 5000 == 0) {
      const LineRecord zeroLength{line.x1, line.y1, line.z1, line.x1, line.y1, line.z1};
      appendLine(&object, &zeroLength);
    }
  }
  const std::string text = objOf(&object);
  WireObject back{};
  std::string error;
  ASSERT_TRUE(importObj(text, "many.obj", ownExport(), &back, &error)) << error;
  EXPECT_EQ(lnzOf(&back), lnzOf(&object));
  freeLines(&object);
  freeLines(&back);
}

// Every object we ship: object file -> OBJ -> object file gives the same
// bytes, the header included.
TEST(RoundTrip, EveryShippedObjectComesBackByteForByte) {
  std::vector<std::string> files{std::string(SOURCE_DIR) + "/data/praxolin.dat"};
  for (const auto& entry : std::filesystem::directory_iterator(std::string(SOURCE_DIR) + "/examples"))
    if (entry.path().extension() == ".lnz") files.push_back(entry.path());
  ASSERT_GE(files.size(), 5u);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const std::string original = fileBytes(file);
    WireObject object{};
    ASSERT_EQ(readObjectBytes(original.data(), original.size(), &object, false, true), OBJ_OK);
    ASSERT_GT(object.lineCount, 0);
    WireObject back{};
    std::string error;
    ASSERT_TRUE(importObj(objOf(&object), "round.obj", ownExport(), &back, &error)) << error;
    EXPECT_EQ(lnzOf(&back), original);
    freeLines(&object);
    freeLines(&back);
  }
}

}  // namespace
