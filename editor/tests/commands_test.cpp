// The File and Window menus as a person uses them, with every message box
// checked through the scripted desktop services.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "editor/editids.h"
#include "editor/tests/editor_session.h"
#include "model/object_file.h"
#include "platform/profile.h"
#include "platform/testing/windows.h"
#include "tests/support/named_rows.h"
#include "tests/support/private_dev_shm.h"
#include "tests/support/run_as_nobody.h"

namespace {

using ::PrintTo;
using Box = ScriptedDesktopServices::MessageBoxCall;

// The title expectBox demands. The box about SAVER.INI carries a different title, so its test
// compares the fields one by one instead.
constexpr const char* kTitle = "Quolvane Object Editor";

// Reads the bytes as they are, so the \r\n line ends can be compared. A file that cannot be opened
// gives an empty string, the same as an empty file.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Binary mode keeps \r\n as written. The stream is flushed and closed when it goes out of scope,
// so the bytes are in the file before the editor is started on it.
void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The header is 36 bytes with its \r\n, and each line record below it is 44. The substr(36) calls
// in the tests rest on this: they drop the header and keep the records.
const std::string kHeader = "05_0100_0200_0300_10_20_30_07_2_Y_\r\n";
const std::string kTwoLines = kHeader +
                              "-00100 +00000 +00000 +00100 +00000 +00000_\r\n"
                              "+00000 -00100 +00000 +00000 +00100 +00000_\r\n";

// Text and style must match exactly, so a box with the right words but the wrong icon fails too.
// The checks don't stop the test, so callers first assert the number of boxes before they index
// into the list.
void expectBox(const Box& box, const std::string& text, ULONG style) {
  EXPECT_EQ(box.text, text);
  EXPECT_EQ(box.title, kTitle);
  EXPECT_EQ(box.style, style);
  EXPECT_NE(box.owner, HWND_DESKTOP) << "owned by the main dialog";
}

// Open stores the chosen name, so the later Save writes there without a second dialog; the one
// recorded dialog is the Open one. The line added in the editor comes before the two that were
// read.
TEST(Save, AfterOpenWritesTheHeaderAsReadAndNewLinesFirst) {
  EditorSession session;
  const std::string path = session.folder.file("object.lnz");
  // setting1 00 is read as 01 and setting8 25 as 17: those are written back.
  writeFile(path, "00_0100_0200_0300_10_20_30_25_2_Y_\r\n" + kTwoLines.substr(36));
  // Answers are queued before run, because the dialog appears while the script is being carried
  // out.
  session.desktop.fileAnswers.push_back({path, DID_OK});
  session.run({}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    d.command(IDM_OPEN);
    d.typeInto(IDC_START_X, "7");
    // Moves the focus out of the start field before Add is clicked. The 7 typed there is expected
    // as +00007 in the new record, with the other five coordinates at zero.
    d.focus(IDC_ROTATE_X);
    d.click(IDC_ADD);
    d.command(IDM_SAVE);
    d.quit();
  });
  EXPECT_EQ(readFile(path), "01_0100_0200_0300_10_20_30_17_2_Y_\r\n"
                            "+00007 +00000 +00000 +00000 +00000 +00000_\r\n" +
                                kTwoLines.substr(36));
  ASSERT_EQ(session.desktop.messageBoxes.size(), 1u);
  expectBox(session.desktop.messageBoxes[0], "File " + path + " saved.", MB_OK | MB_INFORMATION);
  ASSERT_EQ(session.desktop.fileDialogs.size(), 1u);
  EXPECT_EQ(session.desktop.fileDialogs[0].flags, FDS_OPEN_DIALOG | FDS_CENTER);
  EXPECT_EQ(session.desktop.fileDialogs[0].initialName, "*.lnz");
}

// With no name to write to, Save falls back to the Save As dialog. An object without lines still
// gives a full 36-byte header, here with the values of an editor that has loaded nothing: zeros
// and N.
TEST(Save, WithAnEmptyListAndNoNameAsksAndWritesTheHeaderOnly) {
  EditorSession session;
  const std::string path = session.folder.file("empty.lnz");
  session.desktop.fileAnswers.push_back({path, DID_OK});
  session.run({}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    d.command(IDM_SAVE);
    d.quit();
  });
  EXPECT_EQ(readFile(path), "00_0000_0000_0000_00_00_00_00_0_N_\r\n");
  ASSERT_EQ(session.desktop.fileDialogs.size(), 1u);
  EXPECT_EQ(session.desktop.fileDialogs[0].flags, FDS_SAVEAS_DIALOG | FDS_CENTER);
  ASSERT_EQ(session.desktop.messageBoxes.size(), 1u);
  expectBox(session.desktop.messageBoxes[0], "File " + path + " saved.", MB_OK | MB_INFORMATION);
}

// The editor starts with a named file, so a dialog on Save proves that New dropped the name. The
// saved file holds one zero record under a zero header, so none of the cube's lines survived
// either.
TEST(Save, AfterNewAsksForANameWithTheSaveAsDialog) {
  EditorSession session;
  const std::string path = session.folder.file("named.lnz");
  session.desktop.fileAnswers.push_back({path, DID_OK});
  session.run({session.example("cube.lnz")}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    d.command(IDM_NEW);
    d.click(IDC_ADD);
    d.command(IDM_SAVE);
    d.quit();
  });
  ASSERT_EQ(session.desktop.fileDialogs.size(), 1u);
  EXPECT_EQ(session.desktop.fileDialogs[0].flags, FDS_SAVEAS_DIALOG | FDS_CENTER);
  EXPECT_EQ(readFile(path), "00_0000_0000_0000_00_00_00_00_0_N_\r\n+00000 +00000 +00000 +00000 +00000 +00000_\r\n");
  ASSERT_EQ(session.desktop.messageBoxes.size(), 1u);
  expectBox(session.desktop.messageBoxes[0], "File " + path + " saved.", MB_OK | MB_INFORMATION);
}

// Nothing exists at this path when the editor starts, so the load fails. Start-up stores the name
// before it begins to read, and a failed read leaves it in place: Save then creates the file
// there. No dialog answer is queued, as none should be needed.
TEST(Save, AfterAFailedCommandLineLoadWritesToThatNameWithoutAsking) {
  EditorSession session;
  const std::string path = session.folder.file("later.lnz");
  session.run({path}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    d.click(IDC_ADD);
    d.command(IDM_SAVE);
    d.quit();
  });
  EXPECT_TRUE(session.desktop.fileDialogs.empty());
  EXPECT_EQ(readFile(path), "00_0000_0000_0000_00_00_00_00_0_N_\r\n+00000 +00000 +00000 +00000 +00000 +00000_\r\n");
}

// The folder is made and filled before the switch to the unprivileged user, who may read both but
// write neither. The editor can therefore load the object and change it, and only the save meets
// the refusal.
TEST(Save, FailureKeepsTheOldFileAndSaysSo) {
  EditorSession session;
  const std::string folder = session.folder.file("locked");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string path = folder + "/kept.lnz";
  writeFile(path, kTwoLines);
  // Run as the unprivileged user, to whom the file and its folder are read-only.
  const std::string failure = runAsNobody([&]() -> std::string {
    // Checks in here return a text instead of using EXPECT. An empty text means success, and the
    // comparison after the call reports anything else.
    session.run({path}, [&](Driver& d) {
      if (!d.waitUntilShown()) return;
      d.click(IDC_ADD);
      d.command(IDM_SAVE);
      d.quit();
    });
    if (readFile(path) != kTwoLines) return "the old file was changed";
    if (session.desktop.messageBoxes.size() != 1) return "expected one message box";
    const Box& box = session.desktop.messageBoxes[0];
    // The second line of the box is the system's own wording for the error, so the cause has to
    // survive from the failed write up to the message.
    if (box.text != "Error saving file: " + path + ".\nPermission denied" || box.style != (MB_OK | MB_ERROR))
      return "unexpected box: " + box.text;
    return "";
  });
  EXPECT_EQ(failure, "");
}

// The old file is written while there is still room, and the rest is filled afterwards. A save
// that truncated the old file before it had a complete new one would lose the object here, which
// the first check after the run would show.
TEST(Save, OnAFullDiskKeepsTheOldFileAndSaysNoSpaceIsLeft) {
  EditorSession session;
  // A file system of its own, filled to the last byte, over /dev/shm.
  const PrivateDevShmRun run = runWithPrivateDevShm(256 * 1024, [&]() -> std::string {
    const std::string path = "/dev/shm/full.lnz";
    writeFile(path, kTwoLines);
    // An empty text means the file system is full. Anything else is passed on as the failure,
    // since a save with room left would test nothing.
    if (std::string full = fillDevShm(); !full.empty()) return full;
    session.run({path}, [&](Driver& d) {
      if (!d.waitUntilShown()) return;
      d.click(IDC_ADD);
      d.command(IDM_SAVE);
      d.quit();
    });
    if (readFile(path) != kTwoLines) return "the old file was changed";
    if (session.desktop.messageBoxes.size() != 1) return "expected one message box";
    const std::string expected = "Error saving file: " + path + ".\nNo space left on device";
    if (session.desktop.messageBoxes[0].text != expected) return "unexpected box: " + session.desktop.messageBoxes[0].text;
    return "";
  });
  // This has to come before the check of the failure text: when the run could not take place, that
  // text holds the reason for skipping and not a result of the editor.
  if (!run.ran) GTEST_SKIP() << "needs a mount namespace of its own (root, and unshare allowed): " << run.failure;
  EXPECT_EQ(run.failure, "");
}

TEST(Save, OverlongNameFromTheDialogIsRefusedNotCut) {
  EditorSession session;
  // 256 characters: one more than a file name may have, and still within
  // what the file dialog hands back.
  const std::string folder = session.folder.path() + "/";
  // Pads the name to exactly 256 characters. A folder of 30 characters with its slash gets 222
  // x's, and 30 + 222 + 4 is 256. The folder may have at most 252 characters, or the unsigned
  // subtraction would wrap round.
  const std::string longName = folder + std::string(256 - folder.size() - 4, 'x') + ".lnz";
  ASSERT_EQ(longName.size(), 256u);
  session.desktop.fileAnswers.push_back({longName, DID_OK});
  session.run({}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    d.command(IDM_SAVEAS);
    d.quit();
  });
  ASSERT_EQ(session.desktop.messageBoxes.size(), 1u);
  expectBox(session.desktop.messageBoxes[0], "Error saving file: " + longName + ".\nFile name too long",
            MB_OK | MB_ERROR);
  // Nothing may exist under the full name. The box above must quote that name uncut as well.
  EXPECT_NE(access(longName.c_str(), F_OK), 0);
}

// Open of files that cannot be read: one error box naming the file and
// saying why, and the object, the list and the name as they were.
struct BadFile {
  // Becomes the last part of the test's name through the lambda at the instantiation, so it must
  // be unique in the list and made of letters and digits.
  const char* name;
  std::string bytes;  // "" with isFolder: a folder of that name; "-": no file
  // Looked at before bytes, so a folder row may leave its bytes empty without being taken for an
  // empty file.
  bool isFolder;
  // What the box must show on the line below the path.
  const char* reason;
};

class OpenFailure : public testing::TestWithParam<BadFile> {};

// Starts with the cube loaded, so there is something to lose, then opens the bad file. The list,
// the model, its display copy and the file name are compared separately, because an Open that
// replaced just one of them would leave the editor inconsistent.
TEST_P(OpenFailure, ShowsTheErrorAndKeepsTheObject) {
  EditorSession session;
  const std::string path = session.folder.file("bad.lnz");
  if (GetParam().isFolder)
    mkdir(path.c_str(), 0755);
  else if (GetParam().bytes != "-")
    writeFile(path, GetParam().bytes);
  session.desktop.fileAnswers.push_back({path, DID_OK});
  const std::string cube = session.example("cube.lnz");
  // These start with values no correct run gives. If the window is not shown and the script
  // returns early, the checks fail rather than pass by chance.
  LONG items = -1;
  std::string fileName = "unset";
  int modelLines = -1, displayLines = -1;
  session.run({cube}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    d.command(IDM_OPEN);
    items = d.itemCount();
    // The state must be copied out before d.quit(): shutdown deletes it and sets editorState to
    // null, so after run there is nothing left to look at.
    d.gui([&] {
      fileName = editorState->fileName;
      modelLines = displayLines = 0;
      for (WireLine* l = editorState->objectModel.head; l; l = l->next) ++modelLines;
      for (WireLine* l = editorState->objectDisplay->head; l; l = l->next) ++displayLines;
    });
    d.quit();
  });
  EXPECT_EQ(items, 12);
  EXPECT_EQ(modelLines, 12);
  EXPECT_EQ(displayLines, 12);
  EXPECT_EQ(fileName, cube);
  ASSERT_EQ(session.desktop.messageBoxes.size(), 1u);
  expectBox(session.desktop.messageBoxes[0], "Error opening file: " + path + "\n" + GetParam().reason,
            MB_OK | MB_ERROR);
}

// The rows fall on both sides of the length check. "05_0100" has 7 bytes and the empty file none,
// so both are too short for a header; the 40 x's are long enough and must be turned down for their
// content.
INSTANTIATE_TEST_SUITE_P(
    Files, OpenFailure,
    testing::Values(BadFile{"Missing", "-", false, "No such file or directory"},
                    BadFile{"Short", "05_0100", false, "shorter than the 36-byte header line"},
                    BadFile{"Empty", "", false, "shorter than the 36-byte header line"},
                    BadFile{"Folder", "", true, "Is a directory"},
                    BadFile{"NotAnObject", std::string(40, 'x'), false, "not an object file"}),
    [](const auto& info) { return std::string(info.param.name); });

// Mode 0600 shuts out everyone but the owner, so the file is written and restricted first and the
// editor then runs as another user. It starts without a file, which leaves the refused Open as the
// one source of a message box.
TEST(Open, OfAFileOthersMayNotReadSaysPermissionDenied) {
  EditorSession session;
  const std::string path = session.folder.file("private.lnz");
  writeFile(path, kTwoLines);
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  // Run as the unprivileged user, to whom the file is not readable.
  const std::string failure = runAsNobody([&]() -> std::string {
    session.desktop.fileAnswers.push_back({path, DID_OK});
    session.run({}, [&](Driver& d) {
      if (!d.waitUntilShown()) return;
      d.command(IDM_OPEN);
      d.quit();
    });
    if (session.desktop.messageBoxes.size() != 1) return "expected one message box";
    const std::string expected = "Error opening file: " + path + "\nPermission denied";
    if (session.desktop.messageBoxes[0].text != expected) return "unexpected box: " + session.desktop.messageBoxes[0].text;
    return "";
  });
  EXPECT_EQ(failure, "");
}

// A cancelled dialog returns no name. The editor must not try to open that empty name, which would
// show up here as an error box or a changed list.
TEST(Open, CancelOnlyRepaintsAndKeepsTheObject) {
  EditorSession session;
  session.desktop.fileAnswers.push_back({"", DID_CANCEL});
  LONG items = 0;
  session.run({session.example("cube.lnz")}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    d.command(IDM_OPEN);
    items = d.itemCount();
    d.quit();
  });
  EXPECT_EQ(items, 12);
  EXPECT_TRUE(session.desktop.messageBoxes.empty());
}

// Types a value into a rotation field and one into the line's start field, then chooses New. The
// rotation must go back to 0 both in the field and in the state, since one could be reset without
// the other, while the 12 in the start field stays.
TEST(New, EmptiesObjectListNameAndAnglesButKeepsTheLineUnderEdit) {
  EditorSession session;
  LONG items = -1, rotation = -1, startX = -1;
  std::string fileName = "unset";
  float angle = -1;
  session.run({session.example("cube.lnz")}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    d.typeInto(IDC_ROTATE_Z, "45");
    d.typeInto(IDC_START_X, "12");
    // Takes the focus away from the start field, so that its value has been left, not half typed,
    // when New runs.
    d.focus(IDC_ROTATE_X);
    d.command(IDM_NEW);
    items = d.itemCount();
    rotation = d.spinValue(IDC_ROTATE_Z);
    startX = d.spinValue(IDC_START_X);
    d.gui([&] {
      fileName = editorState->fileName;
      angle = editorState->angleZ;
    });
    d.quit();
  });
  EXPECT_EQ(items, 0);
  EXPECT_EQ(rotation, 0);
  EXPECT_EQ(angle, 0.0f);
  EXPECT_EQ(fileName, "");
  EXPECT_EQ(startX, 12);
}

// Keys that must not close the dialog or trigger anything.
struct KeyCase {
  const char* name;
  // A Qt key code, handed to Driver::key as it is.
  int key;
};

class HarmlessKeys : public testing::TestWithParam<KeyCase> {};

// Sends the key once to the list and once to an entry field, as the two kinds of control may treat
// it differently. An added or deleted line would change the count from 12, and a prompt or error
// would be recorded as a box.
TEST_P(HarmlessKeys, LeaveTheEditorRunningAndUnchanged) {
  EditorSession session;
  bool stillShown = false;
  LONG items = -1;
  session.run({session.example("cube.lnz")}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    d.key(IDC_LINELIST, GetParam().key);
    d.key(IDC_START_X, GetParam().key);
    items = d.itemCount();
    stillShown = WinIsWindowVisible(d.dialog());
    d.quit();
  });
  EXPECT_TRUE(stillShown);
  EXPECT_EQ(items, 12);
  EXPECT_TRUE(session.desktop.messageBoxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, HarmlessKeys,
                         testing::Values(KeyCase{"Escape", Qt::Key_Escape}, KeyCase{"Enter", Qt::Key_Return}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Exit, WithoutChangesEndsWithoutAPromptAndFreesEverything) {
  // A command number is sent as a menu command; 0 stands for closing the window itself. Both ways
  // must end the same, and each gets a session of its own because the first run has already shut
  // the editor down.
  for (USHORT how : {IDM_EXIT, USHORT(0)}) {
    SCOPED_TRACE(how ? "Exit" : "Close");
    EditorSession session;
    const int code = session.run({session.example("star.lnz")}, [&](Driver& d) {
      if (!d.waitUntilShown()) return;
      // An Add taken back leaves nothing unsaved.
      d.click(IDC_ADD);
      // Returning to the loaded state has to clear the mark for unsaved changes; otherwise leaving
      // would bring up a prompt. The script has no d.quit(), so the command or the close must end
      // the run by itself.
      d.command(IDM_UNDO);
      if (how)
        d.command(how);
      else
        d.close();
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(session.desktop.messageBoxes.empty());
    EXPECT_EQ(editorState, nullptr) << "everything is freed at shutdown";
  }
}

// Save Position with the window in a place of the desktop: the rectangle
// stored keeps the window's size and lies on the desktop, and the next start
// puts the window exactly there.
enum class Edge { Kept, Zero, Far };  // where the saved left (bottom) edge goes

struct PositionCase {
  const char* name;
  LONG x, y;               // the window's position...
  // With these set, x and y count from the position where the window just touches the far edge, so
  // a row need not know the size of the desktop or of the window.
  bool xFromFar, yFromFar;  // ...or its overhang beyond the right (top) edge
  Edge left, bottom;
};

class SavePosition : public testing::TestWithParam<PositionCase> {};

// Gives the edge a saved rectangle should have along one axis. For a window 300 wide on a desktop
// of 1000, Far gives 700, so the right edge lands on 1000; Zero gives 0, and Kept returns the
// position at the time of saving.
LONG expectedEdge(Edge edge, LONG atSave, LONG size, LONG desktopSize) {
  switch (edge) {
    case Edge::Zero: return 0;
    case Edge::Far: return desktopSize - size;
    default: return atSave;
  }
}

// Runs two sessions. The first moves the window, saves its position and leaves a profile, which is
// read here directly; the second starts with a copy of that profile and must place its window by
// it. This checks the stored numbers and their use separately.
TEST_P(SavePosition, StoresARectangleTheNextStartPlacesTheWindowAt) {
  const PositionCase& c = GetParam();
  EditorSession session;
  SWP atSave{};
  RECTL desktop{};
  session.run({}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    d.gui([&] {
      SWP shown{};
      WinQueryWindowPos(editorState->dialogWindow, &shown);
      WinQueryWindowRect(HWND_DESKTOP, &desktop);
      // On a desktop 1000 wide, a window 300 wide with c.x at 8 goes to 708, so its right edge is
      // at 1008, 8 beyond the desktop. The line below does the same upwards, as y grows from the
      // bottom.
      const LONG x = c.xFromFar ? desktop.xRight - shown.cx + c.x : c.x;
      const LONG y = c.yFromFar ? desktop.yTop - shown.cy + c.y : c.y;
      // SWP_MOVE alone changes the position and leaves the size, although the size is passed
      // along.
      WinSetWindowPos(editorState->dialogWindow, NULLHANDLE, x, y, shown.cx, shown.cy, SWP_MOVE);
    });
    // Lets the move take effect before the position is read back; an earlier reading could give
    // the old place and a wrong expectation.
    d.settle();
    // Where the window really is (a desktop may nudge it) is what is saved.
    d.gui([&] { WinQueryWindowPos(editorState->dialogWindow, &atSave); });
    d.command(IDM_SAVEPOS);
    d.quit();
  });
  EXPECT_TRUE(session.desktop.messageBoxes.empty());
  // The window must really hang over the edges the row names.
  if (c.left == Edge::Zero) {
    // Stops the test if the desktop pushed the window back inside. The edge would then be stored
    // unchanged, and the row would no longer test the correction.
    ASSERT_LT(atSave.x, 0);
  }
  if (c.left == Edge::Far) {
    ASSERT_GT(atSave.x + atSave.cx, desktop.xRight);
  }
  if (c.bottom == Edge::Zero) {
    ASSERT_LT(atSave.y, 0);
  }
  if (c.bottom == Edge::Far) {
    ASSERT_GT(atSave.y + atSave.cy, desktop.yTop);
  }

  // Holds left, bottom, right and top in that order, the form the profile stores and the next
  // start reads.
  LONG saved[4] = {};
  // Tells the query how many bytes the array can take.
  ULONG size = sizeof saved;
  // The folder had no saver.ini, so the profile went to the configuration
  // folder.
  const std::string profilePath = session.folder.file("config/praxolin/saver.ini");
  HINI profile = PrfOpenProfile(NULLHANDLE, profilePath.c_str());
  ASSERT_NE(profile, NULLHANDLE);
  ASSERT_TRUE(PrfQueryProfileData(profile, "PRAXOLIN", "WindowPos", saved, &size));
  PrfCloseProfile(profile);
  // The expectation starts from the measured position, not from the row's numbers, so a nudge by
  // the desktop doesn't fail a kept edge.
  const LONG left = expectedEdge(c.left, atSave.x, atSave.cx, desktop.xRight);
  const LONG bottom = expectedEdge(c.bottom, atSave.y, atSave.cy, desktop.yTop);
  // Right and top are the corrected left and bottom plus the old size. A window moved back onto
  // the desktop is therefore shifted, not cut: left -8 with width 300 becomes 0 and 300, not 0 and
  // 292.
  EXPECT_EQ((std::vector<LONG>(saved, saved + 4)),
            (std::vector<LONG>{left, bottom, left + atSave.cx, bottom + atSave.cy}));

  EditorSession next;
  // The copy must be there before the second run, which reads the profile at start-up. Here it
  // lies in the session's own folder, the place the first session found empty.
  std::filesystem::copy_file(profilePath, next.folder.file("saver.ini"));
  SWP placed{};
  next.run({}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    d.gui([&] { WinQueryWindowPos(editorState->dialogWindow, &placed); });
    d.quit();
  });
  expectPlacedAt(placed, saved);
}

// Each of the four edges has a row that crosses it alone, and one row crosses two at once.
// AtTheOrigin is the limit case: 0 is still on the desktop and must be kept as it is.
INSTANTIATE_TEST_SUITE_P(Places, SavePosition,
                         testing::Values(PositionCase{"OnTheDesktop", 20, 30, false, false, Edge::Kept, Edge::Kept},
                                         PositionCase{"AtTheOrigin", 0, 0, false, false, Edge::Kept, Edge::Kept},
                                         PositionCase{"OverTheLeftEdge", -8, 30, false, false, Edge::Zero, Edge::Kept},
                                         PositionCase{"OverTheBottomEdge", 20, -8, false, false, Edge::Kept, Edge::Zero},
                                         PositionCase{"OverTheRightEdge", 8, 30, true, false, Edge::Far, Edge::Kept},
                                         PositionCase{"OverTheTopEdge", 20, 8, false, true, Edge::Kept, Edge::Far},
                                         PositionCase{"OverTwoEdges", -8, -8, false, false, Edge::Zero, Edge::Zero}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SavePosition, UnusableProfileShowsTheTwoLineBoxAndChangesNothing) {
  EditorSession session;
  // A folder with the profile's name stands in the way, so the profile cannot be opened as a file.
  ASSERT_EQ(mkdir(session.folder.file("saver.ini").c_str(), 0755), 0);
  // Starts at 1 so that the zeros expected below must have come from the editor's state. They show
  // that the failed save did not record the window's rectangle there.
  LONG rect[4] = {1, 1, 1, 1};
  session.run({}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    d.command(IDM_SAVEPOS);
    d.gui([&] { std::copy(editorState->windowRect, editorState->windowRect + 4, rect); });
    d.quit();
  });
  EXPECT_EQ((std::vector<LONG>(rect, rect + 4)), (std::vector<LONG>{0, 0, 0, 0}));
  ASSERT_EQ(session.desktop.messageBoxes.size(), 1u);
  const Box& box = session.desktop.messageBoxes[0];
  EXPECT_EQ(box.text, "Error opening file SAVER.INI.\nNo settings saved.");
  EXPECT_EQ(box.title, "Quolvane Editor Error");
  EXPECT_EQ(box.style, MB_OK | MB_ICONEXCLAMATION);
}

TEST(About, IsCentredOnTheDesktopAndClosesWithOk) {
  EditorSession session;
  SWP about{};
  RECTL desktop{};
  bool sawAbout = false, stillRunning = false;
  session.run({}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    // The About box is modal: it runs its own loop until OK is pressed.
    WinPostMsg(d.dialog(), WM_COMMAND, MPFROMSHORT(IDM_ABOUT), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    // Polls up to 200 times with 10 milliseconds between tries, so it waits at least two seconds
    // for the box and goes on as soon as it is seen. If it never comes, the assertion on sawAbout
    // fails instead of the test hanging.
    for (int i = 0; i < 200 && !sawAbout; ++i) {
      d.gui([&] {
        HWND hwnd = NULLHANDLE;
        // The box has no handle known to the test, so it is looked up by its title among the
        // visible top-level windows.
        for (QWidget* top : QApplication::topLevelWidgets())
          if (top->isVisible() && top->windowTitle() == "About Quolvane") hwnd = pmtest::windowFromWidget(top);
        if (hwnd) {
          sawAbout = true;
          // The position is read before OK is posted, because the window is gone once the box has
          // closed.
          WinQueryWindowPos(hwnd, &about);
          WinQueryWindowRect(HWND_DESKTOP, &desktop);
          WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
        }
      });
      // The wait lies outside d.gui, so the editor can go on and build the box between two looks.
      if (!sawAbout) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    d.settle();
    // Closing the box must end its own loop and not the editor's, so the main window has to be
    // visible still.
    stillRunning = WinIsWindowVisible(d.dialog());
    d.quit();
  });
  ASSERT_TRUE(sawAbout);
  // Whole-number division as in the editor: with a desktop 1000 wide and a box of 301, both sides
  // give 349.
  EXPECT_EQ(about.x, (desktop.xRight - about.cx) / 2);
  EXPECT_EQ(about.y, (desktop.yTop - about.cy) / 2);
  EXPECT_TRUE(stillRunning);
}

// The file dialog starts where the edited file is: Open in its folder, Save
// As at its name, both showing object files by their type's name.
TEST(FileDialog, StartsInTheFolderOfTheEditedFileAndSaveAsAtItsName) {
  // Opens four dialogs and cancels each. A cancel leaves the name alone, so Save As still sees the
  // cube; New between the two pairs clears it, and the second pair must start without a folder.
  EditorSession session;
  const std::string cube = session.example("cube.lnz");
  session.desktop.fileAnswers = {{"", DID_CANCEL}, {"", DID_CANCEL}, {"", DID_CANCEL}, {"", DID_CANCEL}};
  session.run({cube}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    d.command(IDM_OPEN);
    d.command(IDM_SAVEAS);
    d.command(IDM_NEW);
    d.command(IDM_OPEN);
    d.command(IDM_SAVEAS);
    d.quit();
  });
  const std::vector<std::pair<ULONG, std::string>> expected = {
      {FDS_OPEN_DIALOG, session.folder.path() + "/*.lnz"},
      {FDS_SAVEAS_DIALOG, cube},
      {FDS_OPEN_DIALOG, "*.lnz"},  // no file: the current folder
      {FDS_SAVEAS_DIALOG, "*.lnz"}};
  // Stops here if the count is wrong, as the loop below reads one recorded dialog for each
  // expected entry.
  ASSERT_EQ(session.desktop.fileDialogs.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(session.desktop.fileDialogs[i].flags, expected[i].first | FDS_CENTER);
    EXPECT_EQ(session.desktop.fileDialogs[i].initialName, expected[i].second);
    EXPECT_EQ(session.desktop.fileDialogs[i].fileType, "Wireframe objects (*.lnz)");
  }
  EXPECT_TRUE(session.desktop.messageBoxes.empty());
}

// Save As of a name that leads to an existing file, typed with or without
// its extension: the dialog asks about that file, and No writes nothing.
struct ReplaceCase {
  const char* name;
  // The name as entered in the dialog, joined to the session's folder. Both spellings have to lead
  // to square.lnz.
  const char* typed;
  // The answer to the question whether the file may be replaced.
  bool replace;
};

class SaveAsOverAFile : public testing::TestWithParam<ReplaceCase> {};

// The square exists beforehand and differs from the loaded cube, so its content tells whether the
// save took place. The name and title are read while the editor runs, to see whether it has moved
// on to the new file.
TEST_P(SaveAsOverAFile, AsksAboutTheFileThatWouldBeReplaced) {
  const ReplaceCase& c = GetParam();
  EditorSession session;
  const std::string square = session.folder.file("square.lnz");
  writeFile(square, kTwoLines);
  const std::string cube = session.example("cube.lnz");
  session.desktop.fileAnswers.push_back({session.folder.file(c.typed), DID_OK});
  session.desktop.replaceAnswers.push_back(c.replace);
  std::string title, fileName;
  session.run({cube}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    d.command(IDM_SAVEAS);
    title = d.title();
    d.gui([&] { fileName = editorState->fileName; });
    d.quit();
  });
  // Names the file with its extension even when "square" was typed. Asking about the bare name
  // would find no file and replace square.lnz without a question.
  EXPECT_EQ(session.desktop.replaceQuestions, std::vector<std::string>{square});
  if (c.replace) {
    // The cube must come out byte for byte as it was read, so loading and saving it without an
    // edit changes nothing.
    EXPECT_EQ(readFile(square), readFile(cube));
    EXPECT_EQ(fileName, square);
    ASSERT_EQ(session.desktop.messageBoxes.size(), 1u);
    expectBox(session.desktop.messageBoxes[0], "File " + square + " saved.", MB_OK | MB_INFORMATION);
  } else {
    EXPECT_EQ(readFile(square), kTwoLines) << "No must write nothing";
    EXPECT_EQ(fileName, cube);
    EXPECT_EQ(title, "Wireframe Object Editor - cube.lnz");
    EXPECT_TRUE(session.desktop.messageBoxes.empty()) << "a cancelled Save As says nothing";
  }
}

INSTANTIATE_TEST_SUITE_P(Names, SaveAsOverAFile,
                         testing::Values(ReplaceCase{"TypedWithoutExtensionNo", "square", false},
                                         ReplaceCase{"TypedWithExtensionNo", "square.lnz", false},
                                         ReplaceCase{"TypedWithoutExtensionYes", "square", true},
                                         ReplaceCase{"TypedWithExtensionYes", "square.lnz", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The target folder doesn't exist, so Save As fails after a name was chosen. The new name may be
// taken over only once the file is written; otherwise the second Save would go to the missing
// folder again.
TEST(SaveAs, ThatFailedKeepsThePreviousNameForTheTitleAndTheNextSave) {
  EditorSession session;
  const std::string cube = session.example("cube.lnz");
  const std::string nowhere = session.folder.file("missing/drawn.lnz");
  session.desktop.fileAnswers.push_back({nowhere, DID_OK});
  std::string title;
  session.run({cube}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    d.click(IDC_ADD);
    d.command(IDM_SAVEAS);
    title = d.title();
    d.command(IDM_SAVE);
    d.quit();
  });
  // The star marks the added line as unsaved: the failed save must not clear it.
  EXPECT_EQ(title, "Wireframe Object Editor - cube.lnz*");
  ASSERT_EQ(session.desktop.messageBoxes.size(), 2u);
  expectBox(session.desktop.messageBoxes[0], "Error saving file: " + nowhere + ".\nNo such file or directory",
            MB_OK | MB_ERROR);
  expectBox(session.desktop.messageBoxes[1], "File " + cube + " saved.", MB_OK | MB_INFORMATION);
  EXPECT_EQ(session.desktop.fileDialogs.size(), 1u) << "the next Save asks for no name";
  // The header takes 36 bytes and each record 44. The cube's 12 lines and the added one make 36 +
  // 13 * 44 = 608.
  EXPECT_EQ(readFile(cube).size(), 36u + 13 * 44);
}

}  // namespace
