// Whole sequences of what a person does, each with what must come of it: the
// list, the object behind it, the files on disk, every message box, the
// title, and whether the editor is still running. Each row starts the
// editor in a fresh scratch folder that holds a three-line object
// (three.lnz) and a text file (notes.txt).
#include <gtest/gtest.h>

#include <QTest>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editids.h"
#include "editor/tests/editor_session.h"
#include "tests/support/named_rows.h"

namespace {

using ::PrintTo;

// With its line end this is 36 bytes, the header length named in the error text expected for
// notes.txt. Its fields differ from those of kEmptyHeader, so a save that dropped the opened
// object's settings would fail the byte comparison.
const std::string kHeader = "05_0100_0200_0300_10_20_30_07_2_Y_\r\n";
// Expected at the head of a file saved from an object that was not read from disk: the editor was
// started without a name, with a name that does not exist yet, or with notes.txt, which is not
// accepted as an object.
const std::string kEmptyHeader = "00_0000_0000_0000_00_00_00_00_0_N_\r\n";
// A record is 44 bytes: six signed five-digit numbers with one separator after each, then CR LF.
// The list shows the same coordinate with four digits, -0100 for -00100, so the file form and the
// list form need separate constants.
const std::string kRecordA = "-00100 +00000 +00000 +00100 +00000 +00000_\r\n";
const std::string kRecordB = "+00000 -00100 +00000 +00000 +00100 +00000_\r\n";
const std::string kRecordC = "+00000 +00000 -00100 +00000 +00000 +00100_\r\n";
const std::string kRecordZ = "+00000 +00000 +00000 +00000 +00000 +00000_\r\n";
// 36 + 3 * 44 = 168 bytes. These strings are built at start-up in the order they stand, so the
// pieces must be defined above this line, and all of them above kScenarios, which copies their
// values.
const std::string kThree = kHeader + kRecordA + kRecordB + kRecordC;
// Seven bytes, less than a header line, so opening it as an object fails on its length alone.
const std::string kNotes = "notes\r\n";

// The list texts of those records; Z is what Add puts in with every spin
// button at 0.
const std::string A = "( -0100, +0000, +0000 ) - ( +0100, +0000, +0000 )";
const std::string B = "( +0000, -0100, +0000 ) - ( +0000, +0100, +0000 )";
const std::string C = "( +0000, +0000, -0100 ) - ( +0000, +0000, +0100 )";
const std::string Z = "( +0000, +0000, +0000 ) - ( +0000, +0000, +0000 )";

// The rows append the file name or "Untitled", and a "*" when unsaved changes are expected.
const std::string kTitle = "Wireframe Object Editor - ";

// One row of kScenarios: the script (start, steps, answers, chosen), then the expected outcome.
// Rows are filled in by position, so a new or moved field means changing every row.
struct Scenario {
  const char* name;
  // The file need not exist: the row with later.lnz expects a first save to create it under that
  // name without a file dialog.
  const char* start;                 // file named on the command line; "" for none
  std::vector<std::string> steps;    // see runStep
  // Holds answers to questions only. A plain notice such as "File ... saved." is listed in boxes
  // but takes no entry here, so this list may be shorter than boxes.
  std::vector<ULONG> answers;        // message box answers, in order
  std::vector<std::string> chosen;   // file dialog answers, names in the scratch folder; "" cancels
  // What must come of it; "{}" in a box text stands for the scratch folder.
  std::vector<std::string> boxes;
  // When false, the next three fields are not compared; such rows carry {}, 0 and "" there as
  // fillers.
  bool running;                      // the editor still runs afterwards
  std::vector<std::string> list;     // the list texts, when running
  // LIT_NONE when nothing is selected, as after an open or an edit. After a delete it is the item
  // that moved up into the gap, or the new last one: deleting item 2 of three leaves 1.
  LONG selection;                    // the selected item, when running
  std::string title;                 // the title as shown, when running
  // Checked whether or not the editor is still running, so a row can prove that a file was left
  // alone as well as that it was written.
  const char* file;                  // a file in the scratch folder to check; "" for none
  std::string bytes;                 // its expected content
};

// One thing a person does:
//   add, edit, delete          the buttons
//   select N                   selects list item N
//   new, open, save, saveas, undo, redo, exit   the menu commands
//   close                      the window's Close
//   ctrl+z, ctrl+shift+z, ctrl+y, ctrl+s   keys, typed in a spin button
//   deletekey                  the Delete key, in the list
void runStep(Driver& d, const std::string& step) {
  // Split at blanks: "select 2" gives the verb "select" and leaves "2" in the stream for the
  // branch that needs it.
  std::istringstream words(step);
  std::string verb;
  words >> verb;
  const struct {
    const char* verb;
    USHORT command;
  } commands[] = {{"new", IDM_NEW},   {"open", IDM_OPEN}, {"save", IDM_SAVE}, {"saveas", IDM_SAVEAS},
                  {"undo", IDM_UNDO}, {"redo", IDM_REDO}, {"exit", IDM_EXIT}};
  // The first match ends the step, so a verb found in this table never reaches the tests below.
  for (const auto& command : commands) {
    if (verb == command.verb) return d.command(command.command);
  }
  const struct {
    const char* verb;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } keys[] = {{"ctrl+z", Qt::Key_Z, Qt::ControlModifier},
              {"ctrl+shift+z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
              {"ctrl+y", Qt::Key_Y, Qt::ControlModifier},
              {"ctrl+s", Qt::Key_S, Qt::ControlModifier}};
  // The key goes to the start X spin button rather than through the menu command, so these rows
  // also cover the shortcut working while a control of the dialog receives the typing.
  for (const auto& key : keys) {
    if (verb == key.verb) return d.key(IDC_START_X, key.key, key.modifiers);
  }
  if (verb == "add") return d.click(IDC_ADD);
  if (verb == "edit") return d.click(IDC_EDIT);
  if (verb == "delete") return d.click(IDC_DELETE);
  if (verb == "deletekey") return d.key(IDC_LINELIST, Qt::Key_Delete);
  // Unlike "exit", this goes through the window's close. settle() comes before the return so that
  // the d.ended() check in the row's loop follows it.
  if (verb == "close") {
    d.close();
    return d.settle();
  }
  if (verb == "select") {
    LONG index = -1;
    words >> index;
    return d.selectItem(index);
  }
  // Reached by a misspelt verb. The failure is not fatal: the row is marked as failed, but its
  // remaining steps still run.
  ADD_FAILURE() << "unknown step: " << step;
}

// Gives "" for a file that cannot be opened. Rows that name a file expect some bytes, so a file
// that was not written shows up as a mismatch.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so it is flushed and closed by the end of this statement, before the
// editor is started and reads the file.
void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Replaces the first "{}" only, which is enough while a box text names one path. With the folder
// /tmp/x, "File {}/new.lnz saved." becomes "File /tmp/x/new.lnz saved."; a text without "{}" comes
// back unchanged.
std::string withFolder(std::string text, const std::string& folder) {
  const auto at = text.find("{}");
  if (at != std::string::npos) text.replace(at, 2, folder);
  return text;
}

// The list and both copies of the object must agree: item i leads to the
// i-th line of the model, which holds the item's coordinates scaled to the
// pane, and the display copy has as many lines. Returns the first
// disagreement, or "".
std::string objectAgreesWithList(Driver& d) {
  std::string problem;
  // The lambda fills problem by reference and the function returns it straight afterwards, so this
  // relies on gui() having finished the lambda when it returns.
  d.gui([&] {
    const HWND list = WinWindowFromID(editorState->dialogWindow, IDC_LINELIST);
    const LONG count = LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, nullptr, nullptr));
    RECTL pane{};
    queryModelPane(editorState, &pane);  // the pane the objects are scaled to
    // The shorter side of the pane stands for 2000 units: 500 pixels give 0.25, so 100 becomes 25.
    // The narrowing to float matters, because the results are compared exactly: with a side of
    // 1400 the float is just under 0.7 and 100 becomes 69, where a double would give 70.
    const float scale = static_cast<float>(std::min(pane.xRight, pane.yTop) / 2000.0);
    const WireLine* model = editorState->objectModel.head;
    // Without a display copy the walk starts at null, which agrees with an empty list and with no
    // other.
    const WireLine* display = editorState->objectDisplay ? editorState->objectDisplay->head : nullptr;
    // The item index and both line pointers advance together. The pointers are tested before each
    // step because either object may run out before the list does, and the loop stops at the first
    // item that disagrees.
    for (LONG i = 0; i < count && problem.empty(); ++i, model = model ? model->next : nullptr,
              display = display ? display->next : nullptr) {
      // The item's handle is compared as an address, so an equal line elsewhere in memory does not
      // count. This catches items that still lead to a line that was removed or replaced by undo,
      // even when their texts look right.
      const auto* handle =
          static_cast<const WireLine*>(PVOIDFROMMR(WinSendMsg(list, LM_QUERYITEMHANDLE, MPFROMLONG(i), nullptr)));
      if (!handle || handle != model || !display) {
        problem = "item " + std::to_string(i) + " does not lead to line " + std::to_string(i);
        break;
      }
      // The list texts used here are 49 characters long, so they fit with plenty of room.
      char text[256] = {};
      WinSendMsg(list, LM_QUERYITEMTEXT, MPFROMITEMANDSIZE(i, sizeof text), MPFROMP(text));
      LONG values[6];
      parseLineText(text, values);
      const LineRecord& line = model->line;
      const LONG stored[6] = {line.x1, line.y1, line.z1, line.x2, line.y2, line.z2};
      // The cast cuts towards zero, as the stored values must have been: with a shorter side of
      // 333, -100 scales to -16.65 and is expected as -16, not -17.
      for (int k = 0; k < 6; ++k)
        if (stored[k] != static_cast<LONG>(values[k] * static_cast<double>(scale)))
          problem = "line " + std::to_string(i) + " is not its item's text scaled to the pane";
    }
    // After a full walk both pointers must be null; a line left over in either object has no list
    // item.
    if (problem.empty() && (model || display)) problem = "the objects have more lines than the list has items";
  });
  return problem;
}

// Holds no state: each row creates its own EditorSession in the test body, so the rows do not
// depend on one another or on their order.
class Scenarios : public testing::TestWithParam<Scenario> {};

// Scripts the desktop's answers, plays the steps inside session.run, copies what the editor shows
// into locals while it still runs, and compares after it has ended. The order of the phases
// matters, since the list and title can be read only from a running editor.
TEST_P(Scenarios, EndAsExpected) {
  const Scenario& s = GetParam();
  EditorSession session;
  const std::string folder = session.folder.path();
  writeFile(session.folder.file("three.lnz"), kThree);
  writeFile(session.folder.file("notes.txt"), kNotes);
  // Queued before the run because a box or file dialog can come up in the middle of a step, when
  // the test has no chance to reply.
  for (ULONG answer : s.answers) session.desktop.messageBoxAnswers.push_back(answer);
  for (const std::string& name : s.chosen)
    session.desktop.fileAnswers.push_back(
        name.empty() ? ScriptedDesktopServices::FileAnswer{"", DID_CANCEL}
                     : ScriptedDesktopServices::FileAnswer{session.folder.file(name), DID_OK});

  std::vector<std::string> args;
  if (*s.start) args.push_back(session.folder.file(s.start));
  bool running = false;
  std::vector<std::string> list;
  // Neither an item index nor LIT_NONE, so a selection that was never read cannot pass for an
  // expected one.
  LONG selection = -2;
  std::string title, agreement;
  session.run(args, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    for (const std::string& step : s.steps) {
      // Once a step such as exit or close has ended the editor there is no window left to drive,
      // so the remaining steps are skipped.
      if (d.ended()) break;
      runStep(d, step);
    }
    running = !d.ended();
    if (!running) return;
    for (LONG i = 0; i < d.itemCount(); ++i) list.push_back(d.itemText(i));
    selection = d.selection();
    title = d.title();
    // Checked in each row that keeps running, so undo, redo and edit are tested on the objects
    // behind the list and not just on its texts.
    agreement = objectAgreesWithList(d);
    // Many rows stop here with unsaved changes and still expect no further message box, so quit()
    // must not bring up the question that exit and close ask.
    d.quit();
  });

  // Compared as whole lists, so a missing, extra or reordered box fails the row.
  std::vector<std::string> boxes;
  for (const auto& box : session.desktop.messageBoxes) boxes.push_back(box.text);
  std::vector<std::string> expectedBoxes;
  for (const std::string& box : s.boxes) expectedBoxes.push_back(withFolder(box, folder));
  EXPECT_EQ(boxes, expectedBoxes);
  EXPECT_TRUE(session.desktop.messageBoxAnswers.empty()) << "a question that was scripted was never asked";
  // The count covers cancelled dialogs too. With an empty chosen list it proves that no dialog was
  // shown, as when the question before an open is cancelled.
  EXPECT_EQ(session.desktop.fileDialogs.size(), s.chosen.size()) << "every file dialog, and no other";
  EXPECT_EQ(running, s.running);
  if (s.running) {
    EXPECT_EQ(list, s.list);
    EXPECT_EQ(selection, s.selection);
    EXPECT_EQ(title, s.title);
    EXPECT_EQ(agreement, "");
  }
  if (*s.file) {
    EXPECT_EQ(readFile(session.folder.file(s.file)), s.bytes);
  }
}

// The list after each step follows from the ones before. In UndoTwoEditsOneStepEach, editing item
// 0 takes A out and leaves B, C; editing item 1 then takes C out and puts A back, giving A, B. One
// undo reverts both halves of that second edit, so B, C is expected with item 1 selected. Some
// rows undo or redo once more than there are steps, as UndoEverythingBackToTheOpen does with five
// undos for four changes, to show that the extra one does nothing.
const Scenario kScenarios[] = {
    // ---- What used to lose work ----
    {"OpenOfATextFileKeepsTheObject", "three.lnz", {"add", "open"}, {MBID_NO}, {"notes.txt"},
     {"Save changes to three.lnz?", "Error opening file: {}/notes.txt\nshorter than the 36-byte header line"}, true, {Z, A, B, C}, 0, kTitle + "three.lnz*", "three.lnz", kThree},
    {"CommandLineTextFileIsNotOverwrittenBySave", "notes.txt", {"add", "save"}, {}, {""},
     {}, true, {Z}, 0, kTitle + "Untitled*", "notes.txt", kNotes},
    {"CommandLineTextFileSavesUnderTheChosenName", "notes.txt", {"add", "save"}, {}, {"new.lnz"},
     {"File {}/new.lnz saved."}, true, {Z}, 0, kTitle + "new.lnz", "new.lnz", kEmptyHeader + kRecordZ},
    {"CommandLineNewFileIsSavedWithoutAsking", "later.lnz", {"add", "save"}, {}, {},
     {"File {}/later.lnz saved."}, true, {Z}, 0, kTitle + "later.lnz", "later.lnz", kEmptyHeader + kRecordZ},
    {"SaveWithEveryLineDeletedWritesTheHeaderOnly", "three.lnz",
     {"select 0", "delete", "select 0", "delete", "select 0", "delete", "save"}, {}, {},
     {"File {}/three.lnz saved."}, true, {}, LIT_NONE, kTitle + "three.lnz", "three.lnz", kHeader},
    {"CancelledSaveSaysNothing", "", {"add", "save"}, {}, {""}, {}, true, {Z}, 0, kTitle + "Untitled*", "", ""},
    {"CancelledSaveAsSaysNothing", "three.lnz", {"add", "saveas"}, {}, {""}, {}, true, {Z, A, B, C}, 0,
     kTitle + "three.lnz*", "three.lnz", kThree},
    {"SecondEditPutsTheFirstEditedLineBack", "three.lnz", {"select 0", "edit", "select 1", "edit"}, {}, {}, {},
     true, {A, B}, LIT_NONE, kTitle + "three.lnz*", "", ""},
    {"SaveAsWithoutAnExtensionAddsLnz", "", {"add", "saveas"}, {}, {"plain"}, {"File {}/plain.lnz saved."}, true,
     {Z}, 0, kTitle + "plain.lnz", "plain.lnz", kEmptyHeader + kRecordZ},
    {"SaveAsWithAnExtensionKeepsIt", "", {"add", "saveas"}, {}, {"plain.obj"}, {"File {}/plain.obj saved."},
     true, {Z}, 0, kTitle + "plain.obj", "plain.obj", kEmptyHeader + kRecordZ},

    // ---- The question before changes are dropped ----
    {"NothingChangedEndsWithoutAQuestion", "three.lnz", {"exit"}, {}, {}, {}, false, {}, 0, "", "three.lnz", kThree},
    {"NewYesSavesThenEmpties", "three.lnz", {"add", "new"}, {MBID_YES}, {},
     {"Save changes to three.lnz?", "File {}/three.lnz saved."}, true, {}, LIT_NONE, kTitle + "Untitled",
     "three.lnz", kHeader + kRecordZ + kRecordA + kRecordB + kRecordC},
    {"NewNoEmptiesWithoutSaving", "three.lnz", {"add", "new"}, {MBID_NO}, {}, {"Save changes to three.lnz?"}, true,
     {}, LIT_NONE, kTitle + "Untitled", "three.lnz", kThree},
    {"NewCancelKeepsEverything", "three.lnz", {"add", "new"}, {MBID_CANCEL}, {}, {"Save changes to three.lnz?"},
     true, {Z, A, B, C}, 0, kTitle + "three.lnz*", "three.lnz", kThree},
    {"OpenCancelShowsNoFileDialog", "three.lnz", {"select 2", "delete", "open"}, {MBID_CANCEL}, {},
     {"Save changes to three.lnz?"}, true, {A, B}, 1, kTitle + "three.lnz*", "three.lnz", kThree},
    {"OpenNoReadsTheOtherFile", "", {"add", "open"}, {MBID_NO}, {"three.lnz"}, {"Save changes to Untitled?"}, true,
     {A, B, C}, LIT_NONE, kTitle + "three.lnz", "", ""},
    {"ExitYesSavesAndEnds", "three.lnz", {"select 0", "delete", "exit"}, {MBID_YES}, {},
     {"Save changes to three.lnz?", "File {}/three.lnz saved."}, false, {}, 0, "", "three.lnz",
     kHeader + kRecordB + kRecordC},
    {"ExitNoEndsWithoutSaving", "three.lnz", {"add", "exit"}, {MBID_NO}, {}, {"Save changes to three.lnz?"}, false,
     {}, 0, "", "three.lnz", kThree},
    {"ExitCancelKeepsRunning", "three.lnz", {"add", "exit"}, {MBID_CANCEL}, {}, {"Save changes to three.lnz?"},
     true, {Z, A, B, C}, 0, kTitle + "three.lnz*", "three.lnz", kThree},
    {"CloseYesWithoutANameAsksForOne", "", {"add", "close"}, {MBID_YES}, {"drawn.lnz"},
     {"Save changes to Untitled?", "File {}/drawn.lnz saved."}, false, {}, 0, "", "drawn.lnz",
     kEmptyHeader + kRecordZ},
    {"CloseYesButTheNameIsCancelledKeepsRunning", "", {"add", "close"}, {MBID_YES}, {""},
     {"Save changes to Untitled?"}, true, {Z}, 0, kTitle + "Untitled*", "", ""},
    {"CloseNoEnds", "three.lnz", {"add", "close"}, {MBID_NO}, {}, {"Save changes to three.lnz?"}, false, {}, 0, "",
     "three.lnz", kThree},

    // ---- Undo and redo ----
    {"UndoAddBackToTheOpenedFileIsUnchanged", "three.lnz", {"add", "undo", "exit"}, {}, {}, {}, false, {}, 0, "",
     "three.lnz", kThree},
    {"UndoDeletePutsTheLineBackSelected", "three.lnz", {"select 1", "delete", "undo"}, {}, {}, {}, true, {A, B, C},
     1, kTitle + "three.lnz", "", ""},
    {"RedoDeleteTakesItOutAgain", "three.lnz", {"select 1", "delete", "undo", "redo"}, {}, {}, {}, true, {A, C},
     1, kTitle + "three.lnz*", "", ""},
    {"UndoEditPutsTheLineBackInItsPlace", "three.lnz", {"select 2", "edit", "undo"}, {}, {}, {}, true, {A, B, C}, 2,
     kTitle + "three.lnz", "", ""},
    {"EditAfterAnUndoneEditPutsNothingBack", "three.lnz", {"select 2", "edit", "undo", "select 0", "edit"}, {}, {},
     {}, true, {B, C}, LIT_NONE, kTitle + "three.lnz*", "", ""},
    {"UndoTwoEditsOneStepEach", "three.lnz", {"select 0", "edit", "select 1", "edit", "undo"}, {}, {}, {}, true,
     {B, C}, 1, kTitle + "three.lnz*", "", ""},
    {"UndoEverythingBackToTheOpen", "three.lnz",
     {"select 0", "edit", "select 1", "edit", "add", "select 0", "delete", "undo", "undo", "undo", "undo", "undo"},
     {}, {}, {}, true, {A, B, C}, 0, kTitle + "three.lnz", "", ""},
    {"RedoEverythingAgain", "three.lnz",
     {"select 0", "edit", "select 1", "delete", "undo", "undo", "redo", "redo", "redo"}, {}, {}, {}, true, {B},
     0, kTitle + "three.lnz*", "", ""},
    {"ANewStepEndsRedo", "three.lnz", {"select 0", "delete", "undo", "add", "redo"}, {}, {}, {}, true, {Z, A, B, C},
     0, kTitle + "three.lnz*", "", ""},
    {"UndoPastTheSaveMarksTheChange", "three.lnz", {"add", "save", "undo"}, {}, {},
     {"File {}/three.lnz saved."}, true, {A, B, C}, LIT_NONE, kTitle + "three.lnz*", "three.lnz",
     kHeader + kRecordZ + kRecordA + kRecordB + kRecordC},
    {"RedoToTheSaveClearsTheMark", "three.lnz", {"add", "save", "undo", "redo"}, {}, {},
     {"File {}/three.lnz saved."}, true, {Z, A, B, C}, 0, kTitle + "three.lnz", "", ""},
    {"SavePointDroppedByANewStepStaysChanged", "three.lnz", {"add", "save", "undo", "select 0", "delete"}, {}, {},
     {"File {}/three.lnz saved."}, true, {B, C}, 0, kTitle + "three.lnz*", "", ""},
    {"OpenStartsTheHistoryAgain", "", {"add", "saveas", "open", "undo"}, {}, {"first.lnz", "three.lnz"},
     {"File {}/first.lnz saved."}, true, {A, B, C}, LIT_NONE, kTitle + "three.lnz", "", ""},
    {"NewStartsTheHistoryAgain", "three.lnz", {"select 0", "delete", "new", "undo"}, {MBID_NO}, {},
     {"Save changes to three.lnz?"}, true, {}, LIT_NONE, kTitle + "Untitled", "", ""},
    {"UndoWithNothingToUndo", "three.lnz", {"undo", "redo"}, {}, {}, {}, true, {A, B, C}, LIT_NONE,
     kTitle + "three.lnz", "", ""},

    // ---- Keys ----
    {"CtrlZUndoesInASpinButton", "three.lnz", {"add", "ctrl+z"}, {}, {}, {}, true, {A, B, C}, LIT_NONE,
     kTitle + "three.lnz", "", ""},
    {"CtrlShiftZRedoes", "three.lnz", {"add", "ctrl+z", "ctrl+shift+z"}, {}, {}, {}, true, {Z, A, B, C}, 0,
     kTitle + "three.lnz*", "", ""},
    {"CtrlYRedoes", "three.lnz", {"add", "ctrl+z", "ctrl+y"}, {}, {}, {}, true, {Z, A, B, C}, 0,
     kTitle + "three.lnz*", "", ""},
    {"CtrlSSaves", "three.lnz", {"add", "ctrl+s"}, {}, {}, {"File {}/three.lnz saved."}, true, {Z, A, B, C}, 0,
     kTitle + "three.lnz", "three.lnz", kHeader + kRecordZ + kRecordA + kRecordB + kRecordC},
    {"DeleteKeyInTheListDeletesTheSelectedLine", "three.lnz", {"select 1", "deletekey"}, {}, {}, {}, true, {A, C},
     1, kTitle + "three.lnz*", "", ""},
};

// The row's name becomes the last part of the test's name, as in
// Sequences/Scenarios.EndAsExpected/CtrlSSaves. GoogleTest needs these names to be unique and free
// of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Sequences, Scenarios, testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
