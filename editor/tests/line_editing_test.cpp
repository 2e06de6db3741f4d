// Building an object line by line with the spin buttons and Add, Edit and
// Delete, as a person does it with keyboard and mouse.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "editor/editids.h"
#include "platform/image_ps.h"
#include "editor/tests/editor_session.h"
#include "platform/testing/windows.h"
#include "tests/support/named_rows.h"

namespace {

using ::PrintTo;

constexpr USHORT kPointSpins[6] = {IDC_START_X, IDC_START_Y, IDC_START_Z, IDC_END_X, IDC_END_Y, IDC_END_Z};

LineRecord lineModel(Driver& d) {
  LineRecord line{};
  d.gui([&] { line = editorState->lineModel.head->line; });
  return line;
}

float paneScale(Driver& d) {
  RECTL pane{};
  // The objects keep the scale of the pane the window was made with, which
  // it may have outgrown since (it opens a pixel larger).
  d.gui([&] { queryModelPane(editorState, &pane); });
  return static_cast<float>(std::min(pane.xRight, pane.yTop) / 2000.0);
}

LONG scaled(LONG value, float scale) { return static_cast<LONG>(value * static_cast<double>(scale)); }

// Coordinate `index` of x1 y1 z1 x2 y2 z2, the order of the point spin buttons.
LONG coordinate(const LineRecord& line, int index) {
  const LONG values[6] = {line.x1, line.y1, line.z1, line.x2, line.y2, line.z2};
  return values[index];
}

// Types six values and leaves each spin button, as a person tabbing through.
void typeLine(Driver& d, const LONG (&values)[6]) {
  for (int i = 0; i < 6; ++i) d.typeInto(kPointSpins[i], std::to_string(values[i]));
  d.focus(IDC_ROTATE_X);
}

TEST(LineText, FormatAndParseAreInverse) {
  struct Row {
    const char* name;
    LineRecord line;
    const char* text;
  };
  const Row rows[] = {
      {"Zero", {0, 0, 0, 0, 0, 0}, "( +0000, +0000, +0000 ) - ( +0000, +0000, +0000 )"},
      {"Mixed", {0, 0, 0, 100, -50, 1000}, "( +0000, +0000, +0000 ) - ( +0100, -0050, +1000 )"},
      {"Limits", {-999, 1000, -1, 1, -999, 1000}, "( -0999, +1000, -0001 ) - ( +0001, -0999, +1000 )"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    char text[256];
    formatLineText(&row.line, text);
    EXPECT_STREQ(text, row.text);
    EXPECT_EQ(std::strlen(text), 49u);
    LONG values[6];
    parseLineText(text, values);
    EXPECT_EQ((std::vector<LONG>(values, values + 6)),
              (std::vector<LONG>{row.line.x1, row.line.y1, row.line.z1, row.line.x2, row.line.y2, row.line.z2}));
  }
}

TEST(LineText, NumbersOfMoreThanFourDigitsWidenTheText) {
  const LineRecord line{12345, -99999, 9999, -10000, 0, 2147483647};
  char text[256];
  formatLineText(&line, text);
  EXPECT_STREQ(text, "( +12345, -99999, +9999 ) - ( -10000, +0000, +2147483647 )");
  // The widest text of all, which the list's batches make room for.
  const LineRecord widest{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
  formatLineText(&widest, text);
  EXPECT_EQ(std::strlen(text), kWidestLineText);
}

TEST(LineText, ParseTakesNoMoreAndNoFewerDigitsThanTheFieldHolds) {
  struct Row {
    const char* text;
    std::vector<LONG> values;
  };
  const Row rows[] = {
      // Five digits where four are usual, and a sign with three.
      {"( +12345, -0001, +0002 ) - ( -0003, +004 , +0005 )", {12345, -1, 2, -3, 4, 5}},
      // A letter right after four digits ends the number as a blank does.
      {"( +0001x, -0002, +0003 ) - ( -0004, +0005, -0006y)", {1, -2, 3, -4, 5, -6}},
      // No sign, and a blank before the sign.
      {"(  0007, - 008,  +009 ) - (  0010,  0011, -0012 )", {7, 0, 9, 10, 11, -12}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    LONG values[6];
    parseLineText(row.text, values);
    EXPECT_EQ(std::vector<LONG>(values, values + 6), row.values);
  }
  // Every canonical text reads back as the line it was made from.
  std::mt19937 random(11);
  std::uniform_int_distribution<LONG> coordinate(-9999, 9999);
  for (int i = 0; i < 2000; ++i) {
    const LineRecord line{coordinate(random), coordinate(random), coordinate(random),
                          coordinate(random), coordinate(random), coordinate(random)};
    char text[256];
    formatLineText(&line, text);
    LONG values[6];
    parseLineText(text, values);
    ASSERT_EQ(std::vector<LONG>(values, values + 6),
              (std::vector<LONG>{line.x1, line.y1, line.z1, line.x2, line.y2, line.z2}))
        << text;
  }
}

TEST(LineText, ParseReadsEachNumberFromItsPosition) {
  LONG values[6];
  parseLineText("(   12,   -7 ,  +0003 ) - ( 0100x, -   1,  +999 )", values);
  EXPECT_EQ((std::vector<LONG>(values, values + 6)), (std::vector<LONG>{12, -7, 3, 100, 0, 999}));
}

TEST(Editing, TypedValuesMoveTheGreenLineWhenTheSpinButtonIsLeft) {
  EditorSession session;
  LineRecord beforeLeaving{}, afterLeaving{};
  float scale = 0;
  session.run({}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    scale = paneScale(d);
    d.typeInto(IDC_END_X, "1000");
    beforeLeaving = lineModel(d);
    d.focus(IDC_END_Y);
    afterLeaving = lineModel(d);
    d.quit();
  });
  EXPECT_EQ(beforeLeaving.x2, 0) << "typing alone changes nothing";
  EXPECT_EQ(afterLeaving.x2, scaled(1000, scale));
}

TEST(Editing, RotationOf90IsStoredAs90Times0_01745) {
  EditorSession session;
  float angle = 0;
  session.run({}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    d.typeInto(IDC_ROTATE_Y, "90");
    d.focus(IDC_ROTATE_Z);
    d.gui([&] { angle = editorState->angleY; });
    d.quit();
  });
  EXPECT_EQ(angle, static_cast<float>(90 * 0.01745));
  EXPECT_NE(angle, static_cast<float>(1.5707963));
}

TEST(Editing, AddInsertsTheTextAtTheTopSelectsItAndChainsTheNextLine) {
  EditorSession session;
  std::vector<std::string> texts;
  std::vector<LONG> spinsAfter;
  LONG selected = -5;
  LineRecord nextLine{}, storedModel{};
  float scale = 0;
  session.run({}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    scale = paneScale(d);
    d.click(IDC_ADD);
    typeLine(d, {10, -20, 30, 400, 500, -600});
    d.click(IDC_ADD);
    for (LONG i = 0; i < d.itemCount(); ++i) texts.push_back(d.itemText(i));
    for (USHORT id : kPointSpins) spinsAfter.push_back(d.spinValue(id));
    selected = d.selection();
    nextLine = lineModel(d);
    d.gui([&] { storedModel = editorState->objectModel.head->line; });
    d.quit();
  });
  EXPECT_EQ(texts, (std::vector<std::string>{"( +0010, -0020, +0030 ) - ( +0400, +0500, -0600 )",
                                             "( +0000, +0000, +0000 ) - ( +0000, +0000, +0000 )"}));
  EXPECT_EQ(selected, 0);
  EXPECT_EQ(spinsAfter, (std::vector<LONG>{0, 0, 0, 10, -20, 30}));
  EXPECT_EQ(storedModel.x2, scaled(400, scale));
  EXPECT_EQ(storedModel.z2, scaled(-600, scale));
  EXPECT_EQ(nextLine.x1, 0);
  EXPECT_EQ(nextLine.x2, scaled(10, scale));
  EXPECT_EQ(nextLine.y2, scaled(-20, scale));
}

TEST(Editing, AddWithoutLeavingTheSpinButtonStoresWhatIsListed) {
  // Alt+A adds while the focus is still in the spin button that was typed
  // into: the value must reach the drawn line as it reaches the list.
  EditorSession session;
  std::string text;
  LineRecord stored{};
  float scale = 0;
  session.run({}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    scale = paneScale(d);
    d.typeInto(IDC_END_Z, "777");
    d.command(IDC_ADD);
    text = d.itemText(0);
    d.gui([&] { stored = editorState->objectModel.head->line; });
    d.quit();
  });
  EXPECT_EQ(text, "( +0000, +0000, +0000 ) - ( +0000, +0000, +0777 )");
  EXPECT_EQ(stored.z2, scaled(777, scale));
}

TEST(Editing, EditTakesTheSelectedLineIntoTheSpinButtonsAndOutOfTheList) {
  EditorSession session;
  std::vector<LONG> spins;
  LONG itemsBefore = 0, itemsAfter = 0;
  std::vector<std::string> remaining;
  LineRecord green{};
  float scale = 0;
  int modelLines = -1, displayLines = -1;
  session.run({session.example("pyramid.lnz")}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    scale = paneScale(d);
    itemsBefore = d.itemCount();
    const std::string edited = d.itemText(2);
    d.selectItem(2);
    d.click(IDC_EDIT);
    itemsAfter = d.itemCount();
    for (LONG i = 0; i < itemsAfter; ++i) remaining.push_back(d.itemText(i));
    for (USHORT id : kPointSpins) spins.push_back(d.spinValue(id));
    green = lineModel(d);
    d.gui([&] {
      modelLines = displayLines = 0;
      for (WireLine* l = editorState->objectModel.head; l; l = l->next) ++modelLines;
      for (WireLine* l = editorState->objectDisplay->head; l; l = l->next) ++displayLines;
    });
    EXPECT_EQ(std::count(remaining.begin(), remaining.end(), edited), 0);
    d.quit();
  });
  EXPECT_EQ(itemsAfter, itemsBefore - 1);
  EXPECT_EQ(modelLines, itemsAfter);
  EXPECT_EQ(displayLines, itemsAfter);
  // The pyramid's third line runs from (500, -400, 500) to (-500, -400, 500).
  EXPECT_EQ(spins, (std::vector<LONG>{500, -400, 500, -500, -400, 500}));
  EXPECT_EQ(green.x1, scaled(500, scale));
  EXPECT_EQ(green.x2, scaled(-500, scale));
}

TEST(Editing, EditAndDeleteWithoutSelectionChangeNothing) {
  EditorSession session;
  LONG before = 0, afterEdit = 0, afterDelete = 0;
  session.run({session.example("cube.lnz")}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    before = d.itemCount();
    d.click(IDC_EDIT);
    afterEdit = d.itemCount();
    d.click(IDC_DELETE);
    afterDelete = d.itemCount();
    d.quit();
  });
  EXPECT_EQ(before, 12);
  EXPECT_EQ(afterEdit, 12);
  EXPECT_EQ(afterDelete, 12);
}

TEST(Editing, DeleteRemovesTheItemAndBothItsLines) {
  EditorSession session;
  std::vector<std::string> before, after;
  int modelLines = -1;
  LONG selectionAfter = -2;
  QImage selected, deleted;
  session.run({session.example("cube.lnz")}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    for (LONG i = 0; i < d.itemCount(); ++i) before.push_back(d.itemText(i));
    d.selectItem(0);
    selected = d.paintPreview();
    d.click(IDC_DELETE);
    deleted = d.paintPreview();
    selectionAfter = d.selection();
    for (LONG i = 0; i < d.itemCount(); ++i) after.push_back(d.itemText(i));
    d.gui([&] {
      modelLines = 0;
      for (WireLine* l = editorState->objectModel.head; l; l = l->next) ++modelLines;
    });
    d.quit();
  });
  before.erase(before.begin());
  EXPECT_EQ(after, before);
  EXPECT_EQ(modelLines, 11);
  EXPECT_GT(countPixels(selected, CLR_RED), 0);
  // The line that took the deleted one's place is selected and drawn red
  // now; the deleted line's pixels are red no more.
  EXPECT_EQ(selectionAfter, 0);
  EXPECT_GT(countPixels(deleted, CLR_RED), 0);
  QRgb red;
  ASSERT_TRUE(colorOfIndex(CLR_RED, &red));
  int noLongerRed = 0;
  for (int y = 0; y < selected.height(); ++y)
    for (int x = 0; x < selected.width(); ++x)
      if (selected.pixel(x, y) == red && deleted.pixel(x, y) != red) ++noLongerRed;
  EXPECT_GT(noLongerRed, 0);
}

TEST(Editing, TextThatIsNotANumberNeverReachesTheLine) {
  EditorSession session;
  LineRecord line{};
  LONG value = -1;
  float scale = 0;
  session.run({}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    scale = paneScale(d);
    d.typeInto(IDC_END_Y, "4x5-y");
    d.focus(IDC_END_Z);
    value = d.spinValue(IDC_END_Y);
    line = lineModel(d);
    d.quit();
  });
  // Only digits (and a leading sign) get into a numeric spin button.
  EXPECT_EQ(value, 45);
  EXPECT_EQ(line.y2, scaled(45, scale));
}

TEST(Editing, ItemsThatAreNotLineTextsArePassedOverByEditAndSave) {
  EditorSession session;
  const std::string path = session.folder.file("mixed.lnz");
  LONG itemsAfterEdit = -1;
  session.run({path}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    d.click(IDC_ADD);
    WinSendDlgItemMsg(d.dialog(), IDC_LINELIST, LM_INSERTITEM, MPFROMLONG(0), MPFROMP("not a line"));
    d.selectItem(0);
    d.click(IDC_EDIT);
    itemsAfterEdit = d.itemCount();
    d.command(IDM_SAVE);
    d.quit();
  });
  EXPECT_EQ(itemsAfterEdit, 2) << "Edit leaves an item that is not a line text";
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  char bytes[200];
  const std::size_t size = std::fread(bytes, 1, sizeof bytes, file);
  std::fclose(file);
  EXPECT_EQ(std::string(bytes, size),
            "00_0000_0000_0000_00_00_00_00_0_N_\r\n+00000 +00000 +00000 +00000 +00000 +00000_\r\n");
}

// Undo and redo bring back the very picture the person saw: the object, the
// red selection and the green line under edit.
TEST(Editing, UndoAndRedoRestoreThePicturePixelForPixel) {
  EditorSession session;
  QImage typed, deleted, undone, redone;
  session.run({session.example("house.lnz")}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    d.selectItem(1);
    typeLine(d, {100, -200, 300, -400, 500, -600});
    typed = d.paintPreview();
    d.click(IDC_ADD);
    d.selectItem(3);
    d.click(IDC_EDIT);
    d.selectItem(5);
    d.click(IDC_DELETE);
    deleted = d.paintPreview();
    d.command(IDM_UNDO);
    d.command(IDM_REDO);
    redone = d.paintPreview();
    for (int i = 0; i < 3; ++i) d.command(IDM_UNDO);
    undone = d.paintPreview();
    d.quit();
  });
  ASSERT_FALSE(typed.isNull());
  EXPECT_GT(countPixels(typed, CLR_RED), 0) << "item 1 is selected";
  EXPECT_GT(countPixels(typed, CLR_GREEN), 10) << "the typed line is drawn";
  EXPECT_NE(deleted, typed);
  EXPECT_EQ(redone, deleted);
  EXPECT_EQ(undone, typed);
}

TEST(Editing, AddOnAnEmptyEditorCreatesTheDisplayCopy) {
  EditorSession session;
  bool hadDisplay = true, hasDisplay = false;
  session.run({}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    d.gui([&] { hadDisplay = editorState->objectDisplay != nullptr; });
    d.click(IDC_ADD);
    d.gui([&] { hasDisplay = editorState->objectDisplay && editorState->objectDisplay->head; });
    d.quit();
  });
  EXPECT_FALSE(hadDisplay);
  EXPECT_TRUE(hasDisplay);
}

// Keys pressed where the focus is, as a person types without looking.
void pressKeys(Driver& d, const QString& text) {
  d.gui([&] { QTest::keyClicks(QApplication::focusWidget(), text); });
  d.settle();
}

void pressKey(Driver& d, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  d.gui([&] { QTest::keyClick(QApplication::focusWidget(), key, modifiers); });
  d.settle();
}

USHORT focusedId(Driver& d) {
  USHORT id = 0;
  d.gui([&] { id = WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID); });
  return id;
}

// Wherever the focus comes into a spin button from, what is typed next
// replaces the value: "-50" is -50, never "050" (the minus refused in front
// of the old "0") nor a digit refused inside "1|00".
struct FocusArrival {
  const char* name;
  // Brings the focus into a spin button that already shows a value.
  std::function<void(Driver&)> arrive;
  USHORT spin;
};

class TypingAfterFocus : public ::testing::TestWithParam<FocusArrival> {};

TEST_P(TypingAfterFocus, ReplacesTheWholeValue) {
  const FocusArrival& row = GetParam();
  EditorSession session;
  USHORT focused = 0;
  LONG value = 0, listed = 0, stored = 0, expectedStored = 0;
  session.run({}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    row.arrive(d);
    focused = focusedId(d);
    pressKeys(d, "-50");
    pressKey(d, Qt::Key_Tab);
    value = d.spinValue(row.spin);
    const int index = row.spin - IDC_START_X;
    expectedStored = scaled(-50, paneScale(d));
    stored = coordinate(lineModel(d), index);
    d.click(IDC_ADD);
    LONG values[6];
    parseLineText(d.itemText(0).c_str(), values);
    listed = values[index];
    d.quit();
  });
  EXPECT_EQ(focused, row.spin);
  EXPECT_EQ(value, -50);
  EXPECT_EQ(stored, expectedStored) << "the green line";
  EXPECT_EQ(listed, -50) << "the list text Add writes";
}

INSTANTIATE_TEST_SUITE_P(
    Spins, TypingAfterFocus,
    ::testing::Values(
        // Add moves the focus to the start point's X.
        FocusArrival{"AddButton", [](Driver& d) { d.click(IDC_ADD); }, IDC_START_X},
        // Add by its mnemonic (Alt+A) in that very spin button: the focus
        // does not move, the value is set to 0 under it.
        FocusArrival{"AddFromTheSpinButton",
                     [](Driver& d) {
                       d.typeInto(IDC_START_X, "7");
                       d.command(IDC_ADD);
                     },
                     IDC_START_X},
        // Edit fills the spin buttons with the line's "100" and moves the
        // focus to the start point's X.
        FocusArrival{"EditButton",
                     [](Driver& d) {
                       d.typeInto(IDC_START_X, "100");
                       d.click(IDC_ADD);
                       d.selectItem(0);
                       d.click(IDC_EDIT);
                     },
                     IDC_START_X},
        // A click into the text, which would put the cursor where it lands.
        FocusArrival{"Click",
                     [](Driver& d) {
                       d.typeInto(IDC_START_Z, "123");
                       d.focus(IDC_ROTATE_X);
                       const HWND spin = d.control(IDC_START_Z);
                       d.gui([&] { QTest::mouseClick(pmtest::widgetOf(spin), Qt::LeftButton); });
                       d.settle();
                     },
                     IDC_START_Z},
        FocusArrival{"Tab",
                     [](Driver& d) {
                       d.typeInto(IDC_END_Y, "300");
                       d.focus(IDC_END_X);
                       pressKey(d, Qt::Key_Tab);
                     },
                     IDC_END_Y}),
    [](const ::testing::TestParamInfo<FocusArrival>& info) { return std::string(info.param.name); });

// Enter in a spin button takes the typed value as leaving it does, and the
// editor's window stays, with the focus where it was.
struct EnterRow {
  const char* name;
  USHORT spin;
  const char* typed;
  Qt::Key key;
};

class EnterInASpinButton : public ::testing::TestWithParam<EnterRow> {};

TEST_P(EnterInASpinButton, AppliesTheValueAndKeepsTheWindow) {
  const EnterRow& row = GetParam();
  EditorSession session;
  LineRecord before{}, after{};
  float angleBefore = -1, angleAfter = -1, scale = 0;
  USHORT focused = 0;
  bool visible = false, ended = true;
  session.run({}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    scale = paneScale(d);
    d.typeInto(row.spin, row.typed);
    before = lineModel(d);
    d.gui([&] { angleBefore = editorState->angleY; });
    pressKey(d, row.key);
    after = lineModel(d);
    d.gui([&] {
      angleAfter = editorState->angleY;
      visible = WinIsWindowVisible(editorState->dialogWindow);
    });
    focused = focusedId(d);
    ended = d.ended();
    d.quit();
  });
  const LONG typed = std::stol(row.typed);
  if (row.spin == IDC_ROTATE_Y) {
    EXPECT_EQ(angleBefore, 0.0f) << "typing alone changes nothing";
    EXPECT_EQ(angleAfter, angleFromDegrees(typed));
  } else {
    const int index = row.spin - IDC_START_X;
    EXPECT_EQ(coordinate(before, index), 0) << "typing alone changes nothing";
    EXPECT_EQ(coordinate(after, index), scaled(typed, scale));
  }
  EXPECT_FALSE(ended);
  EXPECT_TRUE(visible);
  EXPECT_EQ(focused, row.spin);
}

INSTANTIATE_TEST_SUITE_P(Spins, EnterInASpinButton,
                         ::testing::Values(EnterRow{"EndXReturn", IDC_END_X, "1000", Qt::Key_Return},
                                           EnterRow{"StartZKeypadEnter", IDC_START_Z, "-999", Qt::Key_Enter},
                                           EnterRow{"RotationYReturn", IDC_ROTATE_Y, "90", Qt::Key_Return}),
                         [](const ::testing::TestParamInfo<EnterRow>& info) { return std::string(info.param.name); });

}  // namespace
