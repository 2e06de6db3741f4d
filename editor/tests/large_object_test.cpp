// Objects beyond the sizes that batches and 16-bit indexes divide: the
// save's batches of 4096 lines, and editing items past 32,767 and 65,535.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor/editids.h"
#include "editor/tests/editor_session.h"
#include "model/object_file.h"
#include "tests/support/named_rows.h"

namespace {

using ::PrintTo;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Line i of a test object: its own coordinates, so that a line lost, doubled
// or moved shows.
LineRecord numberedLine(LONG i) { return {i % 2000 - 999, i / 2000 - 999, 7, -(i % 999), i % 1000, i / 1000 - 999}; }

// Writes an object of `count` numbered lines with the model's own writer.
void writeNumberedObject(const std::string& path, LONG count) {
  WireObject object{};
  object.header = {5, 100, 200, 300, 10, 20, 30, 7, 2, 1};
  for (LONG i = 0; i < count; ++i) {
    const LineRecord line = numberedLine(i);
    appendLine(&object, &line);
  }
  ASSERT_EQ(writeObjectFile(path.c_str(), &object), OBJ_OK);
  freeLines(&object);
}

struct SizeCase {
  const char* name;
  LONG lines;
};

class SaveOfALargeObject : public testing::TestWithParam<SizeCase> {};

// The list is saved in batches of 4096 lines: one short of a batch, one
// whole batch, one line more, and two whole batches.
TEST_P(SaveOfALargeObject, WritesTheBytesTheModelWrites) {
  EditorSession session;
  const std::string original = session.folder.file("original.lnz");
  const std::string saved = session.folder.file("saved.lnz");
  writeNumberedObject(original, GetParam().lines);
  session.desktop.fileAnswers.push_back({saved, DID_OK});
  LONG items = -1;
  session.run({original}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    items = d.itemCount();
    d.command(IDM_SAVEAS);
    d.quit();
  });
  EXPECT_EQ(items, GetParam().lines);
  ASSERT_EQ(session.desktop.messageBoxes.size(), 1u);
  EXPECT_EQ(session.desktop.messageBoxes[0].text, "File " + saved + " saved.");
  const std::string expected = readFile(original);
  const std::string written = readFile(saved);
  EXPECT_EQ(written.size(), expected.size());
  EXPECT_TRUE(written == expected) << "the saved file differs from the model's";
}

INSTANTIATE_TEST_SUITE_P(Sizes, SaveOfALargeObject,
                         testing::Values(SizeCase{"OneShortOfABatch", 4095}, SizeCase{"OneBatch", 4096},
                                         SizeCase{"OneBatchAndOneLine", 4097}, SizeCase{"TwoBatches", 8192}),
                         [](const auto& info) { return std::string(info.param.name); });

// The list's texts and the object behind it, read on the GUI thread: every
// item's text, and whether each item's link points at the object's line of
// the same place.
struct Listed {
  std::vector<std::string> texts;
  bool linksInOrder = false;
  LONG modelLines = 0;
};

Listed listed(Driver& d) {
  Listed result;
  d.gui([&] {
    const HWND list = WinWindowFromID(editorState->dialogWindow, IDC_LINELIST);
    const LONG count = LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, nullptr, nullptr));
    char text[256];
    result.linksInOrder = true;
    const WireLine* line = editorState->objectModel.head;
    for (LONG i = 0; i < count; ++i) {
      WinSendMsg(list, LM_QUERYITEMTEXT, MPFROMITEMANDSIZE(i, sizeof text), MPFROMP(text));
      result.texts.emplace_back(text);
      // Each item's handle is its line of the model copy.
      const auto* handle =
          static_cast<const WireLine*>(PVOIDFROMMR(WinSendMsg(list, LM_QUERYITEMHANDLE, MPFROMLONG(i), nullptr)));
      if (!handle || handle != line) result.linksInOrder = false;
      if (line) line = line->next;
    }
    if (line) result.linksInOrder = false;
    for (const WireLine* l = editorState->objectModel.head; l; l = l->next) ++result.modelLines;
  });
  return result;
}

std::string textOf(const LineRecord& line) {
  char text[256];
  formatLineText(&line, text);
  return text;
}

// Delete and Edit of items that 16 bits cannot number, then Undo of each:
// the right lines leave, and come back to where they were.
TEST(EditingALargeObject, DeleteAndEditPast16BitsTakeTheSelectedLinesAndUndoPutsThemBack) {
  constexpr LONG kLines = 70000;
  EditorSession session;
  const std::string path = session.folder.file("large.lnz");
  writeNumberedObject(path, kLines);
  std::vector<std::string> original;
  for (LONG i = 0; i < kLines; ++i) original.push_back(textOf(numberedLine(i)));

  // What each step must leave in the list, worked out on a plain vector.
  std::vector<std::string> expected = original;
  expected.erase(expected.begin() + 32768);
  expected.erase(expected.begin() + 65537);
  const std::string firstEdited = expected[40000];
  expected.erase(expected.begin() + 40000);
  // A second Edit puts the first line back at the top, so the item it
  // takes out is one further down.
  expected.insert(expected.begin(), firstEdited);
  const std::string secondEdited = expected[66001];
  expected.erase(expected.begin() + 66001);

  Listed edited, undone;
  LONG underEdit[6] = {};
  session.run({path}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    d.selectItem(32768);
    d.click(IDC_DELETE);
    d.selectItem(65537);
    d.click(IDC_DELETE);
    d.selectItem(40000);
    d.click(IDC_EDIT);
    d.selectItem(66000);
    d.click(IDC_EDIT);
    edited = listed(d);
    const USHORT spins[6] = {IDC_START_X, IDC_START_Y, IDC_START_Z, IDC_END_X, IDC_END_Y, IDC_END_Z};
    for (int i = 0; i < 6; ++i) underEdit[i] = d.spinValue(spins[i]);
    for (int i = 0; i < 4; ++i) d.command(IDM_UNDO);
    undone = listed(d);
    d.quit();
  });
  ASSERT_EQ(edited.texts.size(), expected.size());
  EXPECT_TRUE(edited.texts == expected) << "the list after two Deletes and two Edits";
  EXPECT_TRUE(edited.linksInOrder);
  EXPECT_EQ(edited.modelLines, static_cast<LONG>(expected.size()));
  const LineRecord lineUnderEdit{underEdit[0], underEdit[1], underEdit[2], underEdit[3], underEdit[4], underEdit[5]};
  EXPECT_EQ(textOf(lineUnderEdit), secondEdited);

  ASSERT_EQ(undone.texts.size(), original.size());
  EXPECT_TRUE(undone.texts == original) << "Undo puts every line back where it was";
  EXPECT_TRUE(undone.linksInOrder);
  EXPECT_EQ(undone.modelLines, kLines);
}

}  // namespace
