// Preview in Saver when praxolin-saver is neither beside the editor (this
// test program, alone in its folder) nor installed: a box says so, and no
// copy is left behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "editor/editids.h"
#include "editor/tests/editor_session.h"

namespace {

TEST(PreviewInSaver, WithoutTheSaverSaysWhyAndLeavesNoCopy) {
  if (access(INSTALLED_BINDIR "/praxolin-saver", X_OK) == 0)
    GTEST_SKIP() << "praxolin-saver is installed in " INSTALLED_BINDIR ", where the editor finds it";
  EditorSession session;
  const std::string runtime = session.folder.file("runtime");
  std::filesystem::create_directory(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  const char* previous = std::getenv("XDG_RUNTIME_DIR");
  const std::string kept = previous ? previous : "";
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  std::string title;
  session.run({session.example("cube.lnz")}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    d.click(IDC_ADD);
    d.command(IDM_PREVIEW);
    title = d.title();
    d.quit();
  });
  if (previous)
    setenv("XDG_RUNTIME_DIR", kept.c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
  ASSERT_EQ(session.desktop.messageBoxes.size(), 1u);
  const auto& box = session.desktop.messageBoxes[0];
  EXPECT_EQ(box.text,
            "The screen saver could not be started.\n"
            "praxolin-saver is neither beside the editor nor among the installed programs.");
  EXPECT_EQ(box.title, "Quolvane Object Editor");
  EXPECT_EQ(box.style, MB_OK | MB_ERROR);
  EXPECT_NE(box.owner, HWND_DESKTOP);
  // Qt keeps things of its own in the runtime folder; the editor's copies
  // are named for what they are.
  for (const auto& entry : std::filesystem::directory_iterator(runtime))
    EXPECT_FALSE(entry.path().filename().string().starts_with("praxolin-preview-"))
        << entry.path() << " was left behind";
  EXPECT_EQ(title, "Wireframe Object Editor - cube.lnz*") << "the edit is kept";
}

}  // namespace
