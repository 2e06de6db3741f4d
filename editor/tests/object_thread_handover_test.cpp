// The object reader's and the save's hand-overs between threads, under
// ThreadSanitizer.
//
// Both run for real (the object-file reader and writer, the line texts);
// the list box they fill and read is a plain fake here, so that
// ThreadSanitizer sees only this program's threads and memory, not Qt's
// uninstrumented ones. Objects span many of the reader's blocks and the
// save's batches, so that the main thread works on lines while the other
// thread is still reading or writing the next ones. A missing or misplaced
// hand-over shows as a data race report, wrong texts or a wrong file.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor/editids.h"
#include "editor/editor_state.h"
#include "model/object_file.h"
#include "model/view_transform.h"
#include "tests/support/run_as_nobody.h"

char textBuffer[256];

namespace {

constexpr HWND kDialog = 100, kPreview = 101, kList = 102;
constexpr RECTL kPane{0, 0, 500, 400};

struct FakeItem {
  std::string text;
  const WireLine* line;
};
std::vector<FakeItem> items;

}  // namespace

// ---- The desktop calls of the reader and the save, faked ----

HWND WinWindowFromID(HWND parent, ULONG id) { return parent == kDialog && id == IDC_LINELIST ? kList : 0; }

// The pane the objects are scaled to, as the window layout keeps it.
BOOL queryModelPane(const EditorState*, RECTL* pane) {
  *pane = kPane;
  return TRUE;
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (hwnd != kList) return nullptr;
  switch (msg) {
    case LM_INSERTITEM:
      items.insert(items.begin() + LONGFROMMP(mp1), {static_cast<const char*>(PVOIDFROMMP(mp2)), nullptr});
      return MRFROMLONG(LONGFROMMP(mp1));
    case LM_INSERTMULTITEMS: {
      const auto* info = static_cast<const LBOXINFO*>(PVOIDFROMMP(mp1));
      const auto* texts = static_cast<const char* const*>(PVOIDFROMMP(mp2));
      for (ULONG i = 0; i < info->ulItemCount; ++i)
        items.insert(items.begin() + info->lItemIndex + static_cast<LONG>(i), {texts[i], nullptr});
      return MRFROMLONG(static_cast<LONG>(info->ulItemCount));
    }
    case LM_SETITEMHANDLE:
      items[static_cast<std::size_t>(LONGFROMMP(mp1))].line = static_cast<const WireLine*>(PVOIDFROMMP(mp2));
      return MRFROMLONG(TRUE);
    case LM_QUERYITEMCOUNT:
      return MRFROMLONG(static_cast<LONG>(items.size()));
    case LM_QUERYITEMTEXT: {
      const std::string& text = items[static_cast<std::size_t>(ITEMFROMMP(mp1))].text;
      std::snprintf(static_cast<char*>(PVOIDFROMMP(mp2)), SIZEFROMMP(mp1), "%s", text.c_str());
      return MRFROMLONG(static_cast<LONG>(text.size()));
    }
    default:
      return nullptr;
  }
}

namespace {

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An object of `count` lines, no two alike, written to `path`.
void writeObject(const std::string& path, int count, int seed) {
  WireObject object{};
  object.header = {1, 2, 3, 4, 5, 6, 7, 8, 9, 1};
  for (int i = 0; i < count; ++i) {
    const LineRecord line{(i * 7 + seed) % 2000 - 999, -(i % 999), (i * 13) % 1000, i % 1000 - 500, seed, -seed};
    appendLine(&object, &line);
  }
  ASSERT_EQ(writeObjectFile(path.c_str(), &object), OBJ_OK);
  freeLines(&object);
}

// The list, the state's objects and the file agree line for line: each
// item's text is the file's line, its handle is that line of the model,
// the display copy holds the file's coordinates and the model the same
// scaled to the pane.
void expectListed(const EditorState& state, const std::string& path) {
  WireObject read{};
  ASSERT_EQ(readObjectFile(path.c_str(), &read, true, true), OBJ_OK);
  ASSERT_NE(state.objectDisplay, nullptr);
  EXPECT_EQ(state.objectModel.lineCount, read.lineCount);
  EXPECT_EQ(std::memcmp(state.objectModel.bounds, read.bounds, sizeof read.bounds), 0);
  const float factor = static_cast<float>(std::min(kPane.xRight, kPane.yTop) / 2000.0);
  std::size_t index = 0;
  const WireLine* model = state.objectModel.head;
  const WireLine* display = state.objectDisplay->head;
  for (const WireLine* line = read.head; line; line = line->next, ++index) {
    ASSERT_LT(index, items.size());
    ASSERT_TRUE(model && display);
    char text[256];
    formatLineText(&line->line, text);
    EXPECT_EQ(items[index].text, text);
    EXPECT_EQ(items[index].line, model);
    EXPECT_EQ(std::memcmp(&display->line, &line->line, sizeof line->line), 0);
    EXPECT_EQ(model->line.x1, static_cast<LONG>(line->line.x1 * static_cast<double>(factor)));
    EXPECT_EQ(model->line.z2, static_cast<LONG>(line->line.z2 * static_cast<double>(factor)));
    model = model->next;
    display = display->next;
  }
  EXPECT_EQ(index, items.size());
  EXPECT_EQ(model, nullptr);
  EXPECT_EQ(display, nullptr);
  freeLines(&read);
}

void dropList() {
  items.clear();
}

TEST(ObjectThreads, ReadWhileListingThenOpenThenSaveGiveTheFilesBack) {
  ScratchFolder folder;
  const std::string first = folder.file("first.lnz"), second = folder.file("second.lnz");
  const std::string saved = folder.file("saved.lnz");
  writeObject(first, 15000, 3);
  writeObject(second, 9001, 11);
  // The save writes the header as it was read, with the reader's
  // adjustments.
  const std::string secondAsRead = folder.file("second-as-read.lnz");
  WireObject read{};
  ASSERT_EQ(readObjectFile(second.c_str(), &read, true, true), OBJ_OK);
  ASSERT_EQ(writeObjectFile(secondAsRead.c_str(), &read), OBJ_OK);
  freeLines(&read);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    auto* state = new EditorState();
    state->dialogWindow = kDialog;
    state->previewWindow = kPreview;

    // Start-up: the command line's file.
    startReadingCommandLineObject(first.c_str());
    ASSERT_EQ(fillLineList(state), 1);
    expectListed(*state, first);

    // Open: the header read here, the rest on the reader, the object it
    // replaces freed there.
    ObjectFileReader file;
    WireObject header{};
    ASSERT_EQ(openObjectFile(second.c_str(), &file, &header), OBJ_OK);
    dropList();
    freeObjectAside(&state->objectModel, &state->objectDisplay);
    startReadingObject(&file, header);
    ASSERT_EQ(fillLineList(state), 1);
    expectListed(*state, second);

    // Save: the list's texts, written back as the file they came from.
    int error = 0;
    ASSERT_TRUE(writeList(kDialog, saved.c_str(), state, &error));
    EXPECT_EQ(bytesOf(saved), bytesOf(secondAsRead));

    // A file that cannot be read lists nothing and leaves the object alone.
    const WireLine* kept = state->objectModel.head;
    startReadingCommandLineObject(folder.file("missing.lnz").c_str());
    EXPECT_EQ(fillLineList(state), 0);
    EXPECT_EQ(state->objectModel.head, kept);

    dropList();
    freeObjectAside(&state->objectModel, &state->objectDisplay);
    stopObjectReader();
    delete state;
  }
}

}  // namespace
