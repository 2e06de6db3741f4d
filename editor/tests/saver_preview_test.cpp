// Preview in Saver (Window menu), with a stand-in for praxolin-saver beside
// this test program, where the editor looks for it: the object as it
// stands, unsaved lines and settings included, handed over in a private
// copy that is removed when the saver ends or, at the latest, with the
// editor.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "editor/editids.h"
#include "editor/tests/editor_session.h"
#include "editor/tests/settings_dialog.h"
#include "tests/support/named_rows.h"

namespace {

using ::PrintTo;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> linesOf(const std::string& path) {
  std::istringstream in(readFile(path));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A folder only the user may enter, as a runtime folder is.
void makePrivateFolder(const std::string& path) {
  std::filesystem::create_directory(path);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

const std::string kLines =
    "-00100 +00000 +00000 +00100 +00000 +00000_\r\n"
    "+00000 -00100 +00000 +00000 +00100 +00000_\r\n";
const std::string kObject = "05_0100_0200_0300_10_20_30_07_2_Y_\r\n" + kLines;

// Sets an environment variable for the test's length, or unsets it.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* was = std::getenv(name)) previous_ = was;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~ScopedVariable() {
    if (previous_)
      setenv(name_, previous_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

// Where the copy goes: $XDG_RUNTIME_DIR when it is a full path to a folder,
// else $TMPDIR. (A runtime folder that is missing cannot be tried here: Qt
// makes it when it starts.)
struct FolderCase {
  const char* name;
  const char* runtime;  // $XDG_RUNTIME_DIR: "" unset, else relative to the scratch folder or as given
  bool runtimeIsFull;   // the scratch folder's path is put in front
  bool inRuntime;       // the copy is expected there, else in $TMPDIR
};

class PreviewInSaver : public testing::TestWithParam<FolderCase> {};

TEST_P(PreviewInSaver, HandsTheUnsavedObjectOverAndRemovesTheCopyWhenTheSaverEnds) {
  const FolderCase& c = GetParam();
  EditorSession session;
  const std::string report = session.folder.file("report");
  const std::string runtime = session.folder.file("runtime");
  const std::string temporary = session.folder.file("tmp");
  for (const std::string& folder : {report, runtime, temporary}) makePrivateFolder(folder);
  std::optional<std::string> runtimeValue;
  if (*c.runtime) runtimeValue = c.runtimeIsFull ? session.folder.file(c.runtime) : std::string(c.runtime);
  ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", runtimeValue);
  ScopedVariable temporaryVariable("TMPDIR", temporary);
  ScopedVariable reportVariable("STAND_IN_REPORT", report);
  const std::string path = session.folder.file("object.lnz");
  std::ofstream(path, std::ios::binary) << kObject;

  std::vector<std::string> args;
  bool started = false, copyThereWhileRunning = false, copyGoneAfter = false;
  std::string title;
  session.run({path}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    d.click(IDC_ADD);  // the line under edit, at the origin, goes on top
    const HWND settings = openSettingsDialog(d);
    if (!settings) return d.quit();
    typeIntoSetting(d, settings, IDC_SET_COPIES, "42");
    closeSettingsDialog(d, settings, DID_OK);
    d.command(IDM_PREVIEW);
    // The command has returned while the saver runs: the editor does not
    // wait for it.
    started = eventually([&] { return std::filesystem::exists(report + "/args"); });
    args = linesOf(report + "/args");
    if (args.size() == 2) copyThereWhileRunning = std::filesystem::exists(args[1]);
    title = d.title();
    std::ofstream(report + "/finish");
    if (args.size() == 2) copyGoneAfter = eventually([&] { return !std::filesystem::exists(args[1]); });
    d.quit();
  });
  ASSERT_TRUE(started) << "the stand-in saver did not start";
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0], "--window");
  const std::string folder = c.inRuntime ? runtime : temporary;
  EXPECT_TRUE(args[1].starts_with(folder + "/praxolin-preview-") && args[1].ends_with(".lnz")) << args[1];
  EXPECT_EQ(readFile(report + "/mode"), "600\n") << "only the user may read the copy";
  EXPECT_EQ(readFile(report + "/copy.lnz"),
            "42_0100_0200_0300_10_20_30_07_2_Y_\r\n"
            "+00000 +00000 +00000 +00000 +00000 +00000_\r\n" +
                kLines);
  EXPECT_EQ(linesOf(report + "/fds"), (std::vector<std::string>{"0", "1", "2"}))
      << "the saver gets nothing the editor has open but its standard streams";
  EXPECT_TRUE(copyThereWhileRunning);
  EXPECT_TRUE(copyGoneAfter) << "the copy stays after the saver ended";
  EXPECT_EQ(title, "Wireframe Object Editor - object.lnz*") << "the object is still unsaved";
  EXPECT_EQ(readFile(path), kObject) << "the file itself is not written";
  EXPECT_TRUE(session.desktop.messageBoxes.empty());
}

INSTANTIATE_TEST_SUITE_P(CopyFolders, PreviewInSaver,
                         testing::Values(FolderCase{"InTheRuntimeFolder", "runtime", true, true},
                                         FolderCase{"InTheTemporaryFolderWithoutARuntimeFolder", "", false, false},
                                         FolderCase{"InTheTemporaryFolderWhenTheRuntimeFolderIsRelative", "runtime",
                                                    false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PreviewInSaverCopy, OfASaverStillRunningGoesWithTheEditor) {
  EditorSession session;
  const std::string report = session.folder.file("report");
  const std::string runtime = session.folder.file("runtime");
  for (const std::string& folder : {report, runtime}) makePrivateFolder(folder);
  ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", runtime);
  ScopedVariable reportVariable("STAND_IN_REPORT", report);
  std::vector<std::string> args;
  bool copyThereWhileRunning = false;
  session.run({session.example("cube.lnz")}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    d.command(IDM_PREVIEW);
    if (eventually([&] { return std::filesystem::exists(report + "/args"); })) args = linesOf(report + "/args");
    if (args.size() == 2) copyThereWhileRunning = std::filesystem::exists(args[1]);
    d.quit();
  });
  ASSERT_EQ(args.size(), 2u);
  EXPECT_TRUE(copyThereWhileRunning);
  EXPECT_FALSE(std::filesystem::exists(args[1])) << "the editor ended and left its copy behind";
  EXPECT_EQ(readFile(report + "/copy.lnz"), readFile(session.folder.file("cube.lnz")));
  // The stand-in ends before the scratch folder, where it looks for its
  // end, goes.
  std::ofstream(report + "/finish");
  EXPECT_TRUE(eventually([&] { return std::filesystem::exists(report + "/ended"); }));
}

// The saver shows nothing of an object without lines, so the command is
// greyed while the list is empty.
TEST(PreviewInSaverCommand, IsGreyedWhileTheObjectHasNoLines) {
  EditorSession session;
  std::vector<bool> enabled;
  auto note = [&](Driver& d) {
    bool on = false;
    d.gui([&] {
      on = (SHORT1FROMMR(WinSendMsg(editorState->menuWindow, MM_QUERYITEMATTR,
                                    MPFROM2SHORT(static_cast<SHORT>(IDM_PREVIEW), TRUE),
                                    MPFROMSHORT(static_cast<SHORT>(MIA_DISABLED)))) &
            MIA_DISABLED) == 0;
    });
    enabled.push_back(on);
  };
  session.run({}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    note(d);
    d.click(IDC_ADD);
    note(d);
    d.command(IDM_UNDO);
    note(d);
    d.quit();
  });
  EXPECT_EQ(enabled, (std::vector<bool>{false, true, false}));
}

}  // namespace
