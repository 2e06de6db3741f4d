// Start-up as a person meets it: the window, where it appears, what it shows,
// and the start-up failures.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "editor/editids.h"
#include "editor/tests/editor_session.h"
#include "tests/support/named_rows.h"
#include "model/object_file.h"
#include "platform/profile.h"

namespace {

using ::PrintTo;

constexpr USHORT kAllSpins[9] = {IDC_ROTATE_X, IDC_ROTATE_Y, IDC_ROTATE_Z, IDC_START_X, IDC_START_Y,
                                 IDC_START_Z,  IDC_END_X,    IDC_END_Y,    IDC_END_Z};

struct Placement {
  SWP window{};
  SWP dialogAsCreated{};
  RECTL desktop{};
};

TEST(StartUp, WithoutArgumentShowsAnEmptyEditorCentredAndOnePixelLarger) {
  EditorSession session;
  Placement seen;
  bool shown = false;
  LONG items = -1;
  std::vector<LONG> spins;
  std::string fileName = "unset";
  const int code = session.run({}, [&](Driver& d) {
    shown = d.waitUntilShown();
    if (!shown) return;
    items = d.itemCount();
    for (USHORT id : kAllSpins) spins.push_back(d.spinValue(id));
    d.gui([&] {
      WinQueryWindowPos(editorState->dialogWindow, &seen.window);
      WinQueryWindowRect(HWND_DESKTOP, &seen.desktop);
      fileName = editorState->fileName;
    });
    d.quit();
  });
  EXPECT_EQ(code, 0);
  ASSERT_TRUE(shown);
  EXPECT_EQ(items, 0);
  EXPECT_EQ(spins, std::vector<LONG>(9, 0));
  EXPECT_EQ(fileName, "");
  // Centred as the dialog was created, then one pixel wider and taller.
  const LONG cx = seen.window.cx - 1, cy = seen.window.cy - 1;
  EXPECT_EQ(seen.window.x, (seen.desktop.xRight - cx) / 2);
  EXPECT_EQ(seen.window.y, (seen.desktop.yTop - cy) / 2);
  EXPECT_TRUE(session.desktop.messageBoxes.empty());
}

TEST(StartUp, FileArgumentIsListedInItsOwnCoordinatesAndScaledInTheModel) {
  EditorSession session;
  const std::string cube = session.example("cube.lnz");
  std::vector<std::string> texts;
  LineRecord firstModelLine{};
  RECTL pane{};
  std::string fileName;
  session.run({cube}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    for (LONG i = 0; i < d.itemCount(); ++i) texts.push_back(d.itemText(i));
    d.gui([&] {
      firstModelLine = editorState->objectModel.head->line;
      queryModelPane(editorState, &pane);  // the pane the objects are scaled to
      fileName = editorState->fileName;
    });
    d.quit();
  });
  ASSERT_EQ(texts.size(), 12u);
  EXPECT_EQ(texts[0], "( -0500, -0500, -0500 ) - ( -0500, -0500, +0500 )");
  EXPECT_EQ(fileName, cube);
  const float scale = static_cast<float>(std::min(pane.xRight, pane.yTop) / 2000.0);
  EXPECT_EQ(firstModelLine.x1, static_cast<LONG>(-500 * static_cast<double>(scale)));
  EXPECT_EQ(firstModelLine.z2, static_cast<LONG>(500 * static_cast<double>(scale)));
}

// Start-up failures that end in one error box and no window at all.
struct AxesFileCase {
  const char* name;
  std::string content;  // written as praxolin.dat; "-" for no file
};

class MissingReferenceAxes : public testing::TestWithParam<AxesFileCase> {};

TEST_P(MissingReferenceAxes, ShowOneErrorBoxAndEndWithoutAWindow) {
  EditorSession session;
  std::remove(session.folder.file("praxolin.dat").c_str());
  if (GetParam().content != "-") {
    FILE* file = std::fopen(session.folder.file("praxolin.dat").c_str(), "wb");
    std::fwrite(GetParam().content.data(), 1, GetParam().content.size(), file);
    std::fclose(file);
  }
  bool everShown = false;
  const int code = session.run({}, [&](Driver& d) { everShown = d.waitUntilShown(); });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(everShown);
  ASSERT_EQ(session.desktop.messageBoxes.size(), 1u);
  const auto& box = session.desktop.messageBoxes[0];
  EXPECT_EQ(box.text, "Error loading file: PRAXOLIN.DAT");
  EXPECT_EQ(box.title, "Quolvane Object Editor");
  EXPECT_EQ(box.style, MB_OK | MB_ERROR);
  EXPECT_EQ(box.owner, HWND_DESKTOP);
}

INSTANTIATE_TEST_SUITE_P(Files, MissingReferenceAxes,
                         testing::Values(AxesFileCase{"NoFile", "-"}, AxesFileCase{"Empty", ""},
                                         AxesFileCase{"ShortHeader", "01_0000_0000_0000_00"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StartUp, GarbageReferenceAxesStillStartTheEditor) {
  // Garbage of a full header's length reads as settings and no lines: the
  // file was read, so the editor starts, with nothing to draw for the axes.
  EditorSession session;
  FILE* file = std::fopen(session.folder.file("praxolin.dat").c_str(), "wb");
  std::fputs("garbage garbage garbage garbage garbage", file);
  std::fclose(file);
  bool shown = false;
  session.run({}, [&](Driver& d) {
    shown = d.waitUntilShown();
    if (shown) d.quit();
  });
  EXPECT_TRUE(shown);
  EXPECT_TRUE(session.desktop.messageBoxes.empty());
}

// The saved rectangle: used when it lies on the desktop and holds the dialog,
// otherwise the window is centred.
struct RectangleCase {
  const char* name;
  // Offsets from the dialog's size and the desktop's: the rectangle is
  // {left, bottom, right, top} with right = left + cx + growX (or the
  // desktop's right edge when atDesktopEdge).
  LONG left, bottom, growX, growY;
  bool atDesktopEdge;
  bool zeroRight;
  bool usable;
};

class SavedRectangle : public testing::TestWithParam<RectangleCase> {};

TEST_P(SavedRectangle, IsUsedOnlyWhenItFits) {
  const RectangleCase& c = GetParam();
  // The dialog's size as created, learnt from a first run.
  EditorSession probe;
  SWP created{};
  RECTL desktop{};
  probe.run({}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    d.gui([&] {
      WinQueryWindowPos(editorState->dialogWindow, &created);
      WinQueryWindowRect(HWND_DESKTOP, &desktop);
    });
    d.quit();
  });
  const LONG cx = created.cx - 1, cy = created.cy - 1;

  EditorSession session;
  LONG rect[4] = {c.left, c.bottom, c.left + cx + c.growX, c.bottom + cy + c.growY};
  if (c.atDesktopEdge) rect[2] = desktop.xRight;
  if (c.zeroRight) rect[2] = 0;
  const HINI profile = PrfOpenProfile(NULLHANDLE, session.folder.file("saver.ini").c_str());
  ASSERT_NE(profile, NULLHANDLE);
  ASSERT_TRUE(PrfWriteProfileData(profile, "PRAXOLIN", "WindowPos", rect, sizeof rect));
  PrfCloseProfile(profile);

  SWP placed{};
  session.run({}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    d.gui([&] { WinQueryWindowPos(editorState->dialogWindow, &placed); });
    d.quit();
  });
  if (c.usable) {
    expectPlacedAt(placed, rect);
  } else {
    EXPECT_EQ(placed.x, (desktop.xRight - cx) / 2);
    EXPECT_EQ(placed.y, (desktop.yTop - cy) / 2);
    EXPECT_EQ(placed.cx, cx + 1);
    EXPECT_EQ(placed.cy, cy + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rectangles, SavedRectangle,
    testing::Values(RectangleCase{"FitsWithRoom", 10, 20, 30, 40, false, false, true},
                    RectangleCase{"ExactlyTheDialog", 10, 10, 0, 0, false, false, true},
                    RectangleCase{"RightEdgeOnTheDesktopEdge", 5, 5, 0, 0, true, false, true},
                    // Save Position writes 0 for a window it moved back from
                    // the left or bottom edge.
                    RectangleCase{"LeftAtZero", 0, 10, 0, 0, false, false, true},
                    RectangleCase{"BottomAtZero", 10, 0, 0, 0, false, false, true},
                    RectangleCase{"AtTheOrigin", 0, 0, 0, 0, false, false, true},
                    RectangleCase{"RightZero", 10, 10, 0, 0, false, true, false},
                    RectangleCase{"NegativeLeft", -8, 10, 0, 0, false, false, false},
                    RectangleCase{"NegativeBottom", 10, -1, 0, 0, false, false, false},
                    RectangleCase{"NarrowerThanTheDialog", 10, 10, -1, 0, false, false, false},
                    RectangleCase{"BeyondTheDesktop", 5000, 10, 0, 0, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Profiles that cannot give a rectangle: the window is centred, silently.
struct ProfileCase {
  const char* name;
  const char* content;  // null: saver.ini is a folder
};

class UnusableProfile : public testing::TestWithParam<ProfileCase> {};

TEST_P(UnusableProfile, CentresTheWindowWithoutAWord) {
  EditorSession session;
  const std::string path = session.folder.file("saver.ini");
  if (GetParam().content) {
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fputs(GetParam().content, file);
    std::fclose(file);
  } else {
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
  }
  SWP placed{};
  RECTL desktop{};
  bool shown = false;
  session.run({}, [&](Driver& d) {
    shown = d.waitUntilShown();
    if (!shown) return;
    d.gui([&] {
      WinQueryWindowPos(editorState->dialogWindow, &placed);
      WinQueryWindowRect(HWND_DESKTOP, &desktop);
    });
    d.quit();
  });
  ASSERT_TRUE(shown);
  EXPECT_EQ(placed.x, (desktop.xRight - (placed.cx - 1)) / 2);
  EXPECT_EQ(placed.y, (desktop.yTop - (placed.cy - 1)) / 2);
  EXPECT_TRUE(session.desktop.messageBoxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Profiles, UnusableProfile,
                         testing::Values(ProfileCase{"Garbage", "[PRAXOLIN]\nWindowPos=@ByteArray(\\x1\n\x01\x02garbage"},
                                         ProfileCase{"NoWindowPos", "[PRAXOLIN]\nOther=1\n"},
                                         ProfileCase{"Folder", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StartUp, UnreadableCommandLineFileStartsEmptyButKeepsTheName) {
  EditorSession session;
  std::string kept;
  LONG items = -1;
  session.run({"missing.lnz"}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    items = d.itemCount();
    d.gui([&] { kept = editorState->fileName; });
    d.quit();
  });
  EXPECT_EQ(items, 0);
  EXPECT_EQ(kept, "missing.lnz");
  EXPECT_TRUE(session.desktop.messageBoxes.empty());
}

// After "--" every argument is a file name, one that starts with "-" too;
// "--" after the name changes nothing. (The program entry refuses such a
// name without "--", before the editor starts: tests/command_line_test.)
TEST(StartUp, DoubleDashEndsTheOptionsAndTheNameAfterItIsOpened) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    const char* file;
  };
  const Row rows[] = {{"DashNameAfterDoubleDash", {"--", "-weird.lnz"}, "-weird.lnz"},
                      {"DoubleDashAfterTheName", {"plain.lnz", "--"}, "plain.lnz"},
                      {"DoubleDashAsTheName", {"--", "--"}, "--"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EditorSession session;
    ASSERT_EQ(std::rename(session.example("cube.lnz").c_str(), session.folder.file(row.file).c_str()), 0);
    std::string kept = "unset";
    LONG items = -1;
    session.run(row.args, [&](Driver& d) {
      if (!d.waitUntilShown()) return;
      items = d.itemCount();
      d.gui([&] { kept = editorState->fileName; });
      d.quit();
    });
    EXPECT_EQ(items, 12);
    EXPECT_EQ(kept, row.file);
    EXPECT_TRUE(session.desktop.messageBoxes.empty());
  }
}

TEST(StartUp, OverlongCommandLineNameIsRefusedNotCut) {
  EditorSession session;
  const std::string longName = std::string(300, 'n') + ".lnz";
  std::string kept = "unset";
  session.run({longName}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    d.gui([&] { kept = editorState->fileName; });
    d.quit();
  });
  EXPECT_EQ(kept, "");
}

}  // namespace

// A program that starts the editor with PRAXOLIN_READY_FD learns on that
// descriptor when the window shows the object: one line, after the list is
// filled and the preview painted, and then the descriptor is closed.
TEST(StartUp, ReadySignalComesOnceWithTheObjectShown) {
  EditorSession session;
  const std::string cube = session.example("cube.lnz");
  int channel[2];
  ASSERT_EQ(pipe(channel), 0);
  setenv("PRAXOLIN_READY_FD", std::to_string(channel[1]).c_str(), 1);
  std::string received;
  bool ended = false;
  LONG items = -1;
  bool visible = false, previewPainted = false;
  session.run({cube}, [&](Driver& d) {
    // Read on the driver thread while the editor runs; the editor's own
    // loop is never waited for here, so its paint can come.
    for (int rounds = 0; rounds < 200 && !ended; ++rounds) {
      pollfd ready{channel[0], POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      char buffer[64];
      const ssize_t got = read(channel[0], buffer, sizeof buffer);
      if (got <= 0) {
        ended = true;
        break;
      }
      if (received.empty()) {
        items = d.itemCount();
        d.gui([&] {
          visible = WinIsWindowVisible(editorState->dialogWindow);
          previewPainted = editorState->objectDisplay && editorState->objectDisplay->head &&
                           editorState->objectDisplay->head->line.x1 != -500;
        });
      }
      received.append(buffer, static_cast<std::size_t>(got));
    }
    d.quit();
  });
  unsetenv("PRAXOLIN_READY_FD");
  close(channel[0]);
  EXPECT_EQ(received, "ready\n");
  EXPECT_TRUE(ended) << "the descriptor is closed after the line";
  EXPECT_EQ(items, 12);
  EXPECT_TRUE(visible);
  EXPECT_TRUE(previewPainted) << "the display copy holds window coordinates, not the file's";
}
