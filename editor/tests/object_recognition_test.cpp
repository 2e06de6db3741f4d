// Which files the editor takes for objects, through File > Open and on the
// command line. An object is listed and saved back; any other file is
// refused, and a Save afterwards never writes over it.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>

#include "editor/editids.h"
#include "editor/tests/editor_session.h"
#include "model/object_file.h"
#include "tests/support/named_rows.h"

namespace {

using ::PrintTo;

std::string readFile(const std::string& path) {
  // Binary mode keeps each "\r\n" as two bytes, which the size sums and byte comparisons below
  // rely on. A file that cannot be opened gives an empty string, not an error; for a row built
  // from a checkout file, the size check in SetUp then stops the test.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& bytes) {
  // The stream closes when the function returns, so the bytes are on disk before an editor session
  // opens the file.
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string checkoutFile(const std::string& name) { return readFile(std::string(SOURCE_DIR) + "/" + name); }

// 44 bytes: six signed five-digit numbers (36), five blanks, the underscore and the line end.
const std::string kRecord = "-00100 +00000 +00000 +00100 +00000 +00000_\r\n";

// What writeObjectFile makes of an object with these settings and two lines.
std::string writtenObject(const ObjectHeader& header) {
  WireObject object{};
  object.header = header;
  const LineRecord lines[2] = {{-999, 1000, 0, 1, 2, 3}, {1000, -999, -999, 1000, 1000, -1}};
  for (const LineRecord& line : lines) appendLine(&object, &line);
  const ScratchFolder folder;
  const std::string path = folder.file("written.lnz");
  // EXPECT, not ASSERT: a failing ASSERT returns without a value, which a function returning a
  // string cannot do.
  EXPECT_EQ(writeObjectFile(path.c_str(), &object), OBJ_OK);
  freeLines(&object);
  return readFile(path);
}

std::string pngBytes() {
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

std::string randomBytes() {
  // The fixed seed gives the same 5000 bytes on each run, so a failure can be repeated.
  std::mt19937 random(20);
  std::string bytes(5000, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

std::string wavefrontObject() {
  std::string text = "# a square\n";
  // The corners come out as (0,0), (1,0), (0,1), (1,1). Counted from 1, the order 1 2 4 3 1 in the
  // last line walks round the square without crossing it.
  for (int i = 0; i < 4; ++i) text += "v " + std::to_string(i % 2) + " " + std::to_string(i / 2) + " 0\n";
  return text + "l 1 2 4 3 1\n";
}

struct FileCase {
  const char* name;
  // A function rather than a string, so that the files are read or made while a test runs, where
  // their EXPECTs count, and not while the table is being initialised.
  std::function<std::string()> bytes;
  bool isObject;
};

// Objects of every kind the editor writes or ships, and files that only
// look like text or data.
const FileCase kFiles[] = {
    {"CubeExample", [] { return checkoutFile("examples/cube.lnz"); }, true},
    {"HouseExample", [] { return checkoutFile("examples/house.lnz"); }, true},
    {"PyramidExample", [] { return checkoutFile("examples/pyramid.lnz"); }, true},
    {"StarExample", [] { return checkoutFile("examples/star.lnz"); }, true},
    {"ReferenceAxes", [] { return checkoutFile("data/praxolin.dat"); }, true},
    {"HeaderOnly", [] { return std::string("01_0000_0000_0000_00_00_00_00_0_N_\r\n"); }, true},
    {"HighestSettings", [] { return writtenObject({99, 9999, 9999, 9999, 99, 99, 99, 17, 3, 1}); }, true},
    {"LowestSettings", [] { return writtenObject({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}); }, true},
    {"SignsAndBlanks", [] { return "+5_ 100_+200_0300_ 1_20_30_-7_ _N_\r\n" + kRecord; }, true},
    {"LongText", [] { return checkoutFile("README.md"); }, false},
    {"Png", pngBytes, false},
    {"RandomBytes", randomBytes, false},
    {"WavefrontObj", wavefrontObject, false},
    {"HeaderWithLfOnly", [] { return "05_0100_0200_0300_10_20_30_07_2_Y_\n" + kRecord + kRecord; }, false},
    {"SettingThatDoesNotFit", [] { return "05_-100_0200_0300_10_20_30_07_2_Y_\r\n" + kRecord; }, false},
    {"LastSeparatorMissing", [] { return "05_0100_0200_0300_10_20_30_07_2_Y \r\n" + kRecord; }, false},
    {"LetterInANumberField", [] { return "05_0100_02O0_0300_10_20_30_07_2_Y_\r\n" + kRecord; }, false},
    {"FlagThatIsNeitherYNorN", [] { return "05_0100_0200_0300_10_20_30_07_2_y_\r\n" + kRecord; }, false},
};

// The bytes Save must write for an object: the file as the editor reads it
// (coordinates kept within their range), written by the model.
std::string savedFormOf(const std::string& path) {
  WireObject object{};
  EXPECT_EQ(readObjectFile(path.c_str(), &object, false, true), OBJ_OK);
  // The copy goes beside the original and is removed again, which leaves the tested file itself as
  // it was.
  const std::string copy = path + ".expected";
  EXPECT_EQ(writeObjectFile(copy.c_str(), &object), OBJ_OK);
  freeLines(&object);
  std::string bytes = readFile(copy);
  std::filesystem::remove(copy);
  return bytes;
}

// A header line is 36 bytes and a record 44, so 124 bytes make (124 - 36) / 44 = 2 lines and a
// bare header makes 0. Below 36 the unsigned subtraction would wrap round; SetUp rules that out.
LONG linesIn(const std::string& bytes) { return static_cast<LONG>((bytes.size() - 36) / 44); }

// Each test gets its own session and its own chosen.lnz in that session's folder. A fatal failure
// in SetUp skips the test body.
class Recognition : public testing::TestWithParam<FileCase> {
 protected:
  void SetUp() override {
    bytes_ = GetParam().bytes();
    ASSERT_GE(bytes_.size(), 36u) << "every row is long enough to have a header line";
    path_ = session_.folder.file("chosen.lnz");
    writeFile(path_, bytes_);
  }
  EditorSession session_;
  std::string bytes_;
  std::string path_;
};

// File > Open with another object in the editor; then Save.
TEST_P(Recognition, OpenTakesObjectsOnlyAndSaveNeverWritesOverAnythingElse) {
  const std::string cube = session_.example("cube.lnz");
  // Worked out before the session runs, because Save writes over path_ and the comparison would
  // otherwise be made against the editor's own output. A refused file must keep its exact bytes.
  const std::string expected = GetParam().isObject ? savedFormOf(path_) : bytes_;
  session_.desktop.fileAnswers.push_back({path_, DID_OK});
  // No item count can be -1, so a script that returns early fails the checks below.
  LONG items = -1;
  std::string fileName;
  session_.run({cube}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    d.command(IDM_OPEN);
    items = d.itemCount();
    d.gui([&] { fileName = editorState->fileName; });
    d.command(IDM_SAVE);
    d.quit();
  });
  const auto& boxes = session_.desktop.messageBoxes;
  if (GetParam().isObject) {
    EXPECT_EQ(items, linesIn(bytes_));
    EXPECT_EQ(fileName, path_);
    // Fatal on a wrong count, because the next line indexes the list.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "File " + path_ + " saved.");
  } else {
    EXPECT_EQ(items, 12) << "the cube stays";
    EXPECT_EQ(fileName, cube);
    // A refused file brings two boxes in this order: the error from Open, then the confirmation
    // that Save wrote the cube, whose name the editor kept.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Error opening file: " + path_ + "\nnot an object file");
    EXPECT_EQ(boxes[1].text, "File " + cube + " saved.");
  }
  EXPECT_EQ(readFile(path_), expected);
}

// The file on the command line; then a change and Save.
TEST_P(Recognition, CommandLineTakesObjectsOnlyAndSaveAsksForANameOtherwise) {
  const std::string expected = GetParam().isObject ? savedFormOf(path_) : bytes_;
  // Queued for every row, but only a refused file leads to the dialog that takes it: the editor
  // then has no name to save under.
  session_.desktop.fileAnswers.push_back({"", DID_CANCEL});
  LONG items = -1;
  std::string fileName;
  session_.run({path_}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    items = d.itemCount();
    d.gui([&] { fileName = editorState->fileName; });
    // A refused file leaves the list empty, so a line is added to give Save something to keep.
    if (!GetParam().isObject) d.click(IDC_ADD);
    d.command(IDM_SAVE);
    d.quit();
  });
  if (GetParam().isObject) {
    EXPECT_EQ(items, linesIn(bytes_));
    EXPECT_EQ(fileName, path_);
    EXPECT_TRUE(session_.desktop.fileDialogs.empty());
  } else {
    EXPECT_EQ(items, 0);
    EXPECT_EQ(fileName, "");
    ASSERT_EQ(session_.desktop.fileDialogs.size(), 1u) << "Save asks for a name";
    EXPECT_EQ(session_.desktop.fileDialogs[0].flags, FDS_SAVEAS_DIALOG | FDS_CENTER);
  }
  EXPECT_EQ(readFile(path_), expected);
}

// 18 rows through two tests make 36. The name function puts the row's name in the test name, so
// names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Files, Recognition, testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
