// Object Settings (Edit menu): the ten settings shown, changed, saved,
// undone and redone, and left alone by Cancel and by an OK that changed
// nothing.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "editor/editids.h"
#include "editor/resources/resources_parts.h"
#include "editor/tests/editor_session.h"
#include "editor/tests/settings_dialog.h"
#include "tests/support/named_rows.h"

namespace {

using ::PrintTo;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The ten values 5, 100, 200, 300, 10, 20, 30, 7, 2 and Y (shown as 1) all differ, so two settings
// swapped anywhere between file, dialog and model show up in a comparison.
const std::string kHeader = "05_0100_0200_0300_10_20_30_07_2_Y_\r\n";
const std::string kLines =
    "-00100 +00000 +00000 +00100 +00000 +00000_\r\n"
    "+00000 -00100 +00000 +00000 +00100 +00000_\r\n";
// Must stay below its two parts: strings in one source file are initialised in the order they are
// defined. The parts stay separate so that tests can put another header before the same lines.
const std::string kObject = kHeader + kLines;

std::string writeObject(EditorSession& session, const std::string& bytes) {
  const std::string path = session.folder.file("object.lnz");
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // path is handed out. The window titles expected below contain this file name.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// What the dialog's controls show: setting1 to setting9 and the wrap box.
std::array<LONG, 10> shownSettings(Driver& d, HWND settings) {
  std::array<LONG, 10> shown{};
  // Entry i belongs to setting i + 1. The 0 at index 7 keeps the places aligned: setting8 is the
  // colour, which is a list box and is read separately below.
  const USHORT spins[] = {IDC_SET_COPIES, IDC_SET_SIZE,  IDC_SET_SPEEDX, IDC_SET_SPEEDY,
                          IDC_SET_TURNX,  IDC_SET_TURNY, IDC_SET_TURNZ,  0,
                          IDC_SET_DEPTH};
  d.gui([&] {
    for (std::size_t i = 0; i < 9; ++i) {
      if (!spins[i]) continue;
      // With a buffer size of 0 the spin button stores its value as a LONG at the given address.
      // SPBQ_DONOTUPDATE leaves the field's text alone, so looking at the dialog does not change
      // it.
      WinSendDlgItemMsg(settings, spins[i], SPBM_QUERYVALUE, MPFROMP(&shown[i]), MPFROM2SHORT(0, SPBQ_DONOTUPDATE));
    }
    // The position of the selected entry is itself the setting's value: colour 7 in the file is
    // expected as list index 7.
    shown[7] =
        LONGFROMMR(WinSendDlgItemMsg(settings, IDC_SET_COLOUR, LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), nullptr));
    shown[9] = LONGFROMMR(WinSendDlgItemMsg(settings, IDC_SET_WRAP, BM_QUERYCHECK, nullptr, nullptr));
  });
  return shown;
}

ObjectHeader currentHeader(Driver& d) {
  ObjectHeader header{};
  // The header is copied out whole, so the result keeps its values when a later Undo or Redo
  // changes the model.
  d.gui([&] { header = editorState->objectModel.header; });
  return header;
}

// Gives the file's header line without its "\r\n", so it can be compared with the expected strings
// and, with the line end added, with saved bytes. The widths pad with zeros: a size of 250 becomes
// "0250". The usual result has 34 characters, well within the buffer.
std::string headerText(const ObjectHeader& h) {
  char text[64];
  std::snprintf(text, sizeof text, "%02u_%04u_%04u_%04u_%02u_%02u_%02u_%02d_%d_%s", h.setting1, h.setting2, h.setting3,
                h.setting4, h.setting5, h.setting6, h.setting7, h.setting8, h.setting9, h.settingFlag ? "Y_" : "N_");
  return text;
}

// One setting changed through the dialog, as a person changes it, and the
// header line that Save then writes.
struct RoundTripCase {
  const char* name;
  std::function<void(Driver&, HWND)> change;
  // Without the line end, which the test adds.
  const char* header;
};

// Holds no state; each test body makes its own session and file.
class SettingRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(SettingRoundTrip, IsShownChangedAndSaved) {
  const RoundTripCase& c = GetParam();
  EditorSession session;
  const std::string path = writeObject(session, kObject);
  std::array<LONG, 10> shown{};
  std::string titleAfterOk;
  session.run({path}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    const HWND settings = openSettingsDialog(d);
    // The editor is told to quit even when the dialog did not open, so that the session can end
    // and the checks below can report the failure.
    if (!settings) return d.quit();
    // Read before the change, so this checks how the file's values reach the dialog, while the
    // saved file checks the way back.
    shown = shownSettings(d, settings);
    c.change(d, settings);
    closeSettingsDialog(d, settings, DID_OK);
    // Taken before Save, while the asterisk for unsaved changes must still be there.
    titleAfterOk = d.title();
    d.command(IDM_SAVE);
    d.quit();
  });
  EXPECT_EQ(shown, (std::array<LONG, 10>{5, 100, 200, 300, 10, 20, 30, 7, 2, 1}));
  EXPECT_EQ(titleAfterOk, "Wireframe Object Editor - object.lnz*");
  // Comparing the whole file also proves that the other nine settings and both lines came through
  // untouched.
  EXPECT_EQ(readFile(path), std::string(c.header) + "\r\n" + kLines);
}

// Makes the change step for a row that types into one field. The id and the pointer are captured
// by value because the step runs long after this call has returned; the text must therefore be a
// string literal or live as long.
auto typed(USHORT id, const char* text) {
  return [id, text](Driver& d, HWND settings) { typeIntoSetting(d, settings, id, text); };
}

// Each row differs from kHeader in one field only, and the new value always differs from the old
// one, since the test expects the title to show a change. Short entries come back padded: "7" as
// the vertical speed is saved as 0007.
INSTANTIATE_TEST_SUITE_P(
    EachSetting, SettingRoundTrip,
    testing::Values(
        RoundTripCase{"Copies", typed(IDC_SET_COPIES, "42"), "42_0100_0200_0300_10_20_30_07_2_Y_"},
        RoundTripCase{"Size", typed(IDC_SET_SIZE, "1234"), "05_1234_0200_0300_10_20_30_07_2_Y_"},
        RoundTripCase{"HorizontalSpeed", typed(IDC_SET_SPEEDX, "9999"), "05_0100_9999_0300_10_20_30_07_2_Y_"},
        RoundTripCase{"VerticalSpeed", typed(IDC_SET_SPEEDY, "7"), "05_0100_0200_0007_10_20_30_07_2_Y_"},
        RoundTripCase{"TurningAboutX", typed(IDC_SET_TURNX, "99"), "05_0100_0200_0300_99_20_30_07_2_Y_"},
        RoundTripCase{"TurningAboutY", typed(IDC_SET_TURNY, "0"), "05_0100_0200_0300_10_00_30_07_2_Y_"},
        RoundTripCase{"TurningAboutZ", typed(IDC_SET_TURNZ, "45"), "05_0100_0200_0300_10_20_45_07_2_Y_"},
        RoundTripCase{"ColourRandomDark", [](Driver& d, HWND s) { pickColour(d, s, 16); },
                      "05_0100_0200_0300_10_20_30_16_2_Y_"},
        RoundTripCase{"ColourWhite", [](Driver& d, HWND s) { pickColour(d, s, 0); },
                      "05_0100_0200_0300_10_20_30_00_2_Y_"},
        RoundTripCase{"MovingInDepth", typed(IDC_SET_DEPTH, "3"), "05_0100_0200_0300_10_20_30_07_3_Y_"},
        RoundTripCase{"Wrap", [](Driver& d, HWND s) { clickWrap(d, s); }, "05_0100_0200_0300_10_20_30_07_2_N_"}),
    [](const auto& info) { return std::string(info.param.name); });

// Typing cannot take a setting outside what its columns keep and the file's
// reader gives back: the text limit stops extra digits, and text that is no
// value in the limits is not taken.
struct TypedCase {
  const char* name;
  USHORT id;
  const char* text;
  const char* header;  // what Save writes; the file's own header when nothing was taken
};

// Stateless like SettingRoundTrip. Its test checks only the saved bytes, because in some rows
// nothing is taken and in others a shortened value is.
class SettingOutOfRange : public testing::TestWithParam<TypedCase> {};

TEST_P(SettingOutOfRange, CannotBeEntered) {
  const TypedCase& c = GetParam();
  EditorSession session;
  const std::string path = writeObject(session, kObject);
  session.run({path}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    const HWND settings = openSettingsDialog(d);
    if (!settings) return d.quit();
    typeIntoSetting(d, settings, c.id, c.text);
    closeSettingsDialog(d, settings, DID_OK);
    d.command(IDM_SAVE);
    d.quit();
  });
  EXPECT_EQ(readFile(path), std::string(c.header) + "\r\n" + kLines);
}

// Two kinds of limit are covered. The text limit cuts "150" to 15, "12345" to 1234 and "123" to
// 12. A 0 for copies and a 7 for depth fit their columns but lie outside the allowed values, so
// the old 5 and 2 stay. For "-5" the size ends up as 5, never as a negative number.
INSTANTIATE_TEST_SUITE_P(
    Typed, SettingOutOfRange,
    testing::Values(TypedCase{"CopiesThreeDigits", IDC_SET_COPIES, "150", "15_0100_0200_0300_10_20_30_07_2_Y_"},
                    TypedCase{"CopiesNone", IDC_SET_COPIES, "0", "05_0100_0200_0300_10_20_30_07_2_Y_"},
                    TypedCase{"SizeNegative", IDC_SET_SIZE, "-5", "05_0005_0200_0300_10_20_30_07_2_Y_"},
                    TypedCase{"SpeedFiveDigits", IDC_SET_SPEEDX, "12345", "05_0100_1234_0300_10_20_30_07_2_Y_"},
                    TypedCase{"TurningThreeDigits", IDC_SET_TURNZ, "123", "05_0100_0200_0300_10_20_12_07_2_Y_"},
                    TypedCase{"DepthBeyondThree", IDC_SET_DEPTH, "7", "05_0100_0200_0300_10_20_30_07_2_Y_"}),
    [](const auto& info) { return std::string(info.param.name); });

// All ten settings are changed in one visit to the dialog, each to a value unlike the file's, so a
// setting that Undo or Redo missed would show in the header text.
TEST(ObjectSettings, ChangeIsOneStepThatUndoRestoresAndRedoReapplies) {
  EditorSession session;
  const std::string path = writeObject(session, kObject);
  std::string changed, undone, redone, titleUndone, titleRedone;
  LONG itemsUndone = -1;
  session.run({path}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    const HWND settings = openSettingsDialog(d);
    if (!settings) return d.quit();
    typeIntoSetting(d, settings, IDC_SET_COPIES, "42");
    typeIntoSetting(d, settings, IDC_SET_SIZE, "250");
    typeIntoSetting(d, settings, IDC_SET_SPEEDX, "11");
    typeIntoSetting(d, settings, IDC_SET_SPEEDY, "12");
    typeIntoSetting(d, settings, IDC_SET_TURNX, "1");
    typeIntoSetting(d, settings, IDC_SET_TURNY, "2");
    typeIntoSetting(d, settings, IDC_SET_TURNZ, "3");
    pickColour(d, settings, 17);
    typeIntoSetting(d, settings, IDC_SET_DEPTH, "0");
    clickWrap(d, settings);
    closeSettingsDialog(d, settings, DID_OK);
    // Kept as the reference: Redo must bring back exactly this text, and the final Save must write
    // it.
    changed = headerText(currentHeader(d));
    d.command(IDM_UNDO);
    undone = headerText(currentHeader(d));
    // Read between Undo and Redo, the only moment when the model matches the file again and the
    // asterisk must be gone.
    titleUndone = d.title();
    itemsUndone = d.itemCount();
    d.command(IDM_REDO);
    redone = headerText(currentHeader(d));
    titleRedone = d.title();
    d.command(IDM_SAVE);
    d.quit();
  });
  EXPECT_EQ(changed, "42_0250_0011_0012_01_02_03_17_0_N_");
  EXPECT_EQ(undone, "05_0100_0200_0300_10_20_30_07_2_Y_") << "one Undo takes back all ten";
  EXPECT_EQ(titleUndone, "Wireframe Object Editor - object.lnz") << "undone back to the file: nothing unsaved";
  EXPECT_EQ(itemsUndone, 2) << "the lines are not part of the step";
  EXPECT_EQ(redone, changed);
  EXPECT_EQ(titleRedone, "Wireframe Object Editor - object.lnz*");
  EXPECT_EQ(readFile(path), changed + "\r\n" + kLines);
}

// Cancel, or OK without a change, records nothing, marks nothing and keeps
// the file's bytes on Save: on an object read from a file, and on a new
// one, whose settings are all zero (its 0 copies shown as 1).
struct UnchangedCase {
  const char* name;
  // False starts the editor without a file, so the object is new and Untitled.
  bool fromFile;
  bool typeFirst;  // change a value before closing
  // The button that closes the dialog. OK is paired only with typeFirst false, as OK after typing
  // would be a real change.
  USHORT button;
};

class SettingsLeftAlone : public testing::TestWithParam<UnchangedCase> {};

TEST_P(SettingsLeftAlone, ChangeNothing) {
  const UnchangedCase& c = GetParam();
  EditorSession session;
  const std::string path = writeObject(session, kObject);
  const std::string saved = session.folder.file("new.lnz");
  // The answer for the Save As dialog, needed only by a new object; an object from a file is saved
  // under its own name.
  if (!c.fromFile) session.desktop.fileAnswers.push_back({saved, DID_OK});
  std::string title, header, expectedHeader;
  // Starts as true so that a script that ends early fails the check for no recorded step.
  bool undoable = true;
  // Both branches spell out the vector type because the conditional operator needs a common type.
  session.run(c.fromFile ? std::vector<std::string>{path} : std::vector<std::string>{}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    // Taken from the editor before the dialog opens, so the same comparison serves the file's
    // settings and the all-zero ones of a new object.
    expectedHeader = headerText(currentHeader(d));
    const HWND settings = openSettingsDialog(d);
    if (!settings) return d.quit();
    if (c.typeFirst) {
      typeIntoSetting(d, settings, IDC_SET_COPIES, "42");
      clickWrap(d, settings);
    }
    closeSettingsDialog(d, settings, c.button);
    // Title, header and history are read before saving, because Save As gives the new object a
    // name and the title would no longer say Untitled.
    title = d.title();
    header = headerText(currentHeader(d));
    d.gui([&] { undoable = editorState->history.done > 0; });
    // A new object is saved by Save As, which writes even an empty list.
    d.command(c.fromFile ? IDM_SAVE : IDM_SAVEAS);
    d.quit();
  });
  EXPECT_EQ(header, expectedHeader);
  EXPECT_FALSE(undoable) << "no step recorded";
  EXPECT_EQ(title, c.fromFile ? "Wireframe Object Editor - object.lnz" : "Wireframe Object Editor - Untitled");
  if (c.fromFile) {
    EXPECT_EQ(readFile(path), kObject);
  } else {
    // The copies must be written as 00. If OK stored what the dialog shows instead of only what
    // was changed, this would read 01.
    EXPECT_EQ(readFile(saved), "00_0000_0000_0000_00_00_00_00_0_N_\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Closes, SettingsLeftAlone,
                         testing::Values(UnchangedCase{"CancelAfterChanges", true, true, DID_CANCEL},
                                         UnchangedCase{"OkWithoutChanges", true, false, DID_OK},
                                         UnchangedCase{"CancelAfterChangesOnANewObject", false, true, DID_CANCEL},
                                         UnchangedCase{"OkWithoutChangesOnANewObject", false, false, DID_OK}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every control of the dialog can be seen and reached: none lies over
// another, and all lie inside the dialog.
TEST(ObjectSettingsDialog, ControlsNeitherOverlapNorLeaveTheDialog) {
  // Only the template's numbers are examined, so no editor session is needed.
  const DialogTemplate dialog = settingsDialogTemplate();
  const auto& controls = dialog.controls;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const ControlTemplate& a = controls[i];
    // A control may touch the dialog's edge: with x 10 and cx 90 it just fits a dialog 100 wide,
    // and with cx 91 it does not.
    EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.cx <= dialog.cx && a.y + a.cy <= dialog.cy) << a.text << " " << a.id;
    // Starting at i + 1 compares each pair once and no control with itself.
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      const ControlTemplate& b = controls[j];
      // Two rectangles are apart when, on either axis, one ends at or before the start of the
      // other. A control from x 10 with cx 20 ends at 30: a neighbour at x 30 only touches it,
      // while one at x 29 must be clear of it vertically.
      const bool apart = a.x + a.cx <= b.x || b.x + b.cx <= a.x || a.y + a.cy <= b.y || b.y + b.cy <= a.y;
      EXPECT_TRUE(apart) << "control " << a.id << " (" << a.text << ") lies over control " << b.id << " (" << b.text
                         << ")";
    }
  }
}

}  // namespace
