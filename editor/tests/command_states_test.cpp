// Which commands can act, as the buttons and the Edit menu show it, after
// what a person does; and which line is selected after Delete. Each row
// starts the editor on a three-line object (lines A, B, C from the top) or
// on nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editids.h"
#include "editor/tests/editor_session.h"
#include "tests/support/named_rows.h"

namespace {

using ::PrintTo;

const std::string kThree =
    "05_0100_0200_0300_10_20_30_07_2_Y_\r\n"
    "-00100 +00000 +00000 +00100 +00000 +00000_\r\n"
    "+00000 -00100 +00000 +00000 +00100 +00000_\r\n"
    "+00000 +00000 -00100 +00000 +00000 +00100_\r\n";
const std::string A = "( -0100, +0000, +0000 ) - ( +0100, +0000, +0000 )";
const std::string B = "( +0000, -0100, +0000 ) - ( +0000, +0100, +0000 )";
const std::string C = "( +0000, +0000, -0100 ) - ( +0000, +0000, +0100 )";
const std::string Z = "( +0000, +0000, +0000 ) - ( +0000, +0000, +0000 )";

struct CommandCase {
  const char* name;
  bool three;                      // start on the three-line object, else on nothing
  std::vector<std::string> steps;  // add, edit, delete (buttons), deletekey, select N, undo, redo
  std::vector<std::string> list;
  LONG selection;
  bool edit, del, undo, redo;  // which commands can act afterwards
};

void runStep(Driver& d, const std::string& step) {
  std::istringstream words(step);
  std::string verb;
  words >> verb;
  if (verb == "add") return d.click(IDC_ADD);
  if (verb == "edit") return d.click(IDC_EDIT);
  if (verb == "delete") return d.click(IDC_DELETE);
  if (verb == "deletekey") return d.key(IDC_LINELIST, Qt::Key_Delete);
  if (verb == "undo") return d.command(IDM_UNDO);
  if (verb == "redo") return d.command(IDM_REDO);
  if (verb == "select") {
    LONG index = -1;
    words >> index;
    return d.selectItem(index);
  }
  ADD_FAILURE() << "unknown step: " << step;
}

bool menuItemEnabled(USHORT id) {
  return (SHORT1FROMMR(WinSendMsg(editorState->menuWindow, MM_QUERYITEMATTR, MPFROM2SHORT(static_cast<SHORT>(id), TRUE),
                                  MPFROMSHORT(static_cast<SHORT>(MIA_DISABLED)))) &
          MIA_DISABLED) == 0;
}

class CommandStates : public testing::TestWithParam<CommandCase> {};

TEST_P(CommandStates, GreyWhatCannotAct) {
  const CommandCase& c = GetParam();
  EditorSession session;
  std::vector<std::string> args;
  if (c.three) {
    std::ofstream(session.folder.file("three.lnz"), std::ios::binary) << kThree;
    args.push_back(session.folder.file("three.lnz"));
  }
  std::vector<std::string> list;
  LONG selection = -2;
  bool edit = false, del = false, undo = false, redo = false;
  session.run(args, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    for (const std::string& step : c.steps) runStep(d, step);
    for (LONG i = 0; i < d.itemCount(); ++i) list.push_back(d.itemText(i));
    selection = d.selection();
    d.gui([&] {
      edit = WinIsWindowEnabled(WinWindowFromID(editorState->dialogWindow, IDC_EDIT));
      del = WinIsWindowEnabled(WinWindowFromID(editorState->dialogWindow, IDC_DELETE));
      undo = menuItemEnabled(IDM_UNDO);
      redo = menuItemEnabled(IDM_REDO);
    });
    d.quit();
  });
  EXPECT_EQ(list, c.list);
  EXPECT_EQ(selection, c.selection);
  EXPECT_EQ(edit, c.edit) << "Edit";
  EXPECT_EQ(del, c.del) << "Delete";
  EXPECT_EQ(undo, c.undo) << "Undo";
  EXPECT_EQ(redo, c.redo) << "Redo";
}

const CommandCase kCases[] = {
    {"NothingLoaded", false, {}, {}, -1, false, false, false, false},
    {"OpenedWithoutSelection", true, {}, {A, B, C}, -1, false, false, false, false},
    {"LineSelected", true, {"select 1"}, {A, B, C}, 1, true, true, false, false},
    // A click on a greyed button does nothing.
    {"DeleteWithoutSelectionIsGreyed", true, {"delete"}, {A, B, C}, -1, false, false, false, false},
    {"AddSelectsItsLine", false, {"add"}, {Z}, 0, true, true, true, false},
    {"UndoneToTheStart", false, {"add", "undo"}, {}, -1, false, false, false, true},
    {"RedoneToTheEnd", false, {"add", "undo", "redo"}, {Z}, 0, true, true, true, false},
    {"EditLeavesNoSelection", true, {"select 0", "edit"}, {B, C}, -1, false, false, true, false},
    // After Delete the line that took the deleted one's place is selected,
    // the one above it when the last line went.
    {"DeleteSelectsTheNextLine", true, {"select 1", "delete"}, {A, C}, 1, true, true, true, false},
    {"DeleteOfTheLastSelectsTheOneAbove", true, {"select 2", "delete"}, {A, B}, 1, true, true, true, false},
    {"DeleteCanBePressedAgain", true, {"select 0", "delete", "delete"}, {C}, 0, true, true, true, false},
    {"DeleteKeyAlike", true, {"select 0", "deletekey", "deletekey"}, {C}, 0, true, true, true, false},
    {"DeleteOfTheOnlyLineLeavesNothingSelected", false, {"add", "delete"}, {}, -1, false, false, true, false},
    {"RedoOfDeleteSelectsTheNextLineAgain", true, {"select 1", "delete", "undo", "redo"}, {A, C}, 1, true, true, true,
     false},
    {"UndoOfDeleteSelectsTheLineAgain", true, {"select 1", "delete", "undo"}, {A, B, C}, 1, true, true, false, true},
};

INSTANTIATE_TEST_SUITE_P(Steps, CommandStates, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
