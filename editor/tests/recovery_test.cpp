// Unsaved work kept aside and offered back: the record's format, the copy
// of an editor that was killed (a real process, the recovery probe) offered
// to the next one, two editors at once, the copy's removal once it is no
// longer needed, and the copies and folders that must never be used.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "editor/editids.h"
#include "editor/recovery.h"
#include "editor/recovery_folder.h"
#include "editor/recovery_record.h"
#include "editor/tests/editor_session.h"
#include "model/object_file.h"
#include "tests/support/peer_process.h"
#include "tests/support/private_dev_shm.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef UNDER_ADDRESS_SANITIZER
#define UNDER_ADDRESS_SANITIZER 0
#endif

namespace {

using namespace std::chrono_literals;

std::string contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void putContents(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// An object of `count` lines, each different, within the editor's range.
void writeNumberedObject(const std::string& path, int count) {
  int next = 0;
  const ObjectFileStatus status = writeObjectLines(path.c_str(), ObjectHeader{}, [&](LineRecord* out, std::size_t room) {
    std::size_t n = 0;
    for (; n < room && next < count; ++n, ++next)
      out[n] = {next % 1999 - 999, next / 1999 % 1999 - 999, 7, -(next % 997), 1000, next % 13};
    return n;
  });
  ASSERT_EQ(status, OBJ_OK) << path;
}

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

int recordsIn(const std::string& folder) {
  int count = 0;
  for (const std::string& name : filesIn(folder)) count += name.size() > 7 && name.ends_with("-record");
  return count;
}

// Polls `done` until it holds or `patience` has passed.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds patience = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// Points XDG_STATE_HOME, for this process and the probes it starts, at a
// scratch folder, while the object lives.
class SharedStateHome {
 public:
  SharedStateHome() : home_(scratch_.file("state")) {
    if (const char* old = getenv("XDG_STATE_HOME")) previous_ = old;
    setenv("XDG_STATE_HOME", home_.c_str(), 1);
  }
  ~SharedStateHome() {
    if (previous_.empty())
      unsetenv("XDG_STATE_HOME");
    else
      setenv("XDG_STATE_HOME", previous_.c_str(), 1);
  }
  // Where an editor session started now finds the copies: the session sets
  // a home of its own, so this puts the shared one back.
  void use() const { setenv("XDG_STATE_HOME", home_.c_str(), 1); }
  std::string recovery() const { return home_ + "/praxolin/recovery"; }
  std::string file(const std::string& name) const { return scratch_.file(name); }

 private:
  ScratchFolder scratch_;
  std::string home_;
  std::string previous_;
};

// A probe editor, told what to do line by line.
struct Probe {
  explicit Probe(const std::vector<std::string>& args) : process(RECOVERY_PROBE_PATH, args) {}
  std::string ask(const std::string& command) {
    process.send(command);
    return process.line();
  }
  PeerProcess process;
};

// Edits with adds, a delete and an undone and redone add, and waits until
// the copy holds what the list shows, which goes to `screen`.
void editUntilKept(Probe& probe, const std::string& screen) {
  ASSERT_EQ(probe.process.line(), "shown");
  ASSERT_EQ(probe.ask("add 1 2 3 4 5 6"), "done");
  ASSERT_EQ(probe.ask("add -7 8 -9 10 -11 12"), "done");
  ASSERT_EQ(probe.ask("add 999 -999 1000 0 0 1"), "done");
  ASSERT_EQ(probe.ask("delete 1"), "done");
  ASSERT_EQ(probe.ask("undo"), "done");
  ASSERT_EQ(probe.ask("delete 2"), "done");
  ASSERT_EQ(probe.ask("undo"), "done");
  ASSERT_EQ(probe.ask("redo"), "done");
  ASSERT_EQ(probe.ask("screen " + screen), "screen");
  ASSERT_EQ(probe.ask("wait-kept " + screen), "kept");
}

// ---------------------------------------------------------------------------
// The record's text. Rows: what is done to a well-formed record's text, and
// the reason a parse must give (empty: it parses).

struct RecordRow {
  const char* name;
  std::function<std::string(std::string)> change;
  const char* reason;
};

class RecordText : public testing::TestWithParam<RecordRow> {};

TEST_P(RecordText, ParsesOnlyWhatWasWritten) {
  RecoveryRecord written;
  written.copy = "praxolin-42-7-3.lnz";
  written.bytes = 36 + 44 * 3;
  written.uid = 1000;
  written.pid = 42;
  written.started = 7;
  written.time = 1700000000;
  written.document = "/home/someone/house 2.lnz";
  RecoveryRecord read;
  const std::string reason = parseRecoveryRecord(GetParam().change(formatRecoveryRecord(written)), &read);
  EXPECT_EQ(reason.find(GetParam().reason), 0u) << reason;
  if (std::string(GetParam().reason).empty()) {
    EXPECT_EQ(reason, "");
    EXPECT_EQ(read.copy, written.copy);
    EXPECT_EQ(read.bytes, written.bytes);
    EXPECT_EQ(read.uid, written.uid);
    EXPECT_EQ(read.pid, written.pid);
    EXPECT_EQ(read.started, written.started);
    EXPECT_EQ(read.time, written.time);
    EXPECT_EQ(read.document, written.document);
  }
}

// Replaces `from` by `to` in the text and puts a check that matches after it,
// as a hand-made record would have.
std::function<std::string(std::string)> forged(std::string from, std::string to) {
  return [=](std::string text) {
    text.replace(text.find(from), from.size(), to);
    text.erase(text.rfind("check "));
    // FNV-1a 64, as the record's check.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
      hash ^= c;
      hash *= 0x100000001b3ull;
    }
    char check[32];
    std::snprintf(check, sizeof check, "check %016llx\n", static_cast<unsigned long long>(hash));
    return text + check;
  };
}

INSTANTIATE_TEST_SUITE_P(
    Damage, RecordText,
    testing::Values(
        RecordRow{"as_written", [](std::string t) { return t; }, ""},
        RecordRow{"cut_short", [](std::string t) { return t.substr(0, t.size() / 2); }, "no check line"},
        RecordRow{"one_byte_changed", [](std::string t) { t[t.find("house")] = 'm'; return t; }, "its check"},
        RecordRow{"no_check", [](std::string t) { return t.substr(0, t.rfind("check ")); }, "no check line"},
        RecordRow{"another_format", forged("praxolin recovery 1", "praxolin recovery 2"), "not a recovery record"},
        RecordRow{"a_field_missing", forged("started 7\n", ""), "no started line"},
        RecordRow{"a_line_too_many", forged("document", "extra\ndocument"), "no document line"},
        RecordRow{"a_number_that_is_not", forged("pid 42", "pid 4x2"), "its pid is not a number"},
        RecordRow{"a_copy_in_another_folder", forged("copy praxolin", "copy ../praxolin"),
                  "its copy is not a file of the recovery folder"},
        RecordRow{"a_relative_document", forged("document /home", "document home"),
                  "its document is not a full path"}),
    [](const testing::TestParamInfo<RecordRow>& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------------------
// An editor killed with unsaved changes, and the next one started on its
// file. Rows: the object's size and the answer to the offer.

struct KilledRow {
  const char* name;
  int lines;
  ULONG answer;
};

class KilledEditor : public testing::TestWithParam<KilledRow> {};

TEST_P(KilledEditor, NextStartOffersTheCopy) {
  const KilledRow& row = GetParam();
#if defined(__SANITIZE_ADDRESS__) || UNDER_ADDRESS_SANITIZER
  // Each step of the probe must answer within a peer's patience (10 s),
  // which a million lines under AddressSanitizer do not allow; the row
  // runs in the optimized builds.
  if (row.lines > 100000) GTEST_SKIP() << "a million lines are too slow for a peer under AddressSanitizer";
#endif
  SharedStateHome home;
  const std::string file = home.file("object.lnz");
  const std::string screen = home.file("screen.lnz");
  writeNumberedObject(file, row.lines);
  const std::string original = contents(file);
  {
    Probe probe({file});
    editUntilKept(probe, screen);
    probe.process.kill9();
  }
  ASSERT_EQ(recordsIn(home.recovery()), 1);

  EditorSession session;
  home.use();
  // The offer, and for Yes the box after the Save.
  session.desktop.messageBoxAnswers = {row.answer};
  if (row.answer == MBID_YES) session.desktop.messageBoxAnswers.push_back(MBID_OK);
  std::string title;
  session.run({file}, [&](Driver& driver) {
    ASSERT_TRUE(driver.waitUntilShown());
    title = driver.title();
    if (row.answer == MBID_YES) driver.command(IDM_SAVE);
    driver.quit();
  });
  ASSERT_GE(session.desktop.messageBoxes.size(), 1u);
  const std::string& offer = session.desktop.messageBoxes[0].text;
  EXPECT_EQ(offer.find("Recover unsaved changes to " + file + " from "), 0u) << offer;
  EXPECT_EQ(session.desktop.messageBoxes[0].style, ULONG(MB_YESNOCANCEL | MB_QUERY));
  switch (row.answer) {
    case MBID_YES:
      // Unsaved changes to the file, which the Save then wrote exactly as
      // the killed editor's Save would have.
      EXPECT_EQ(title, "Wireframe Object Editor - object.lnz*");
      EXPECT_TRUE(contents(file) == contents(screen)) << "the saved file differs from what was on screen";
      EXPECT_EQ(filesIn(home.recovery()), std::vector<std::string>{});
      break;
    case MBID_NO:
      EXPECT_EQ(title, "Wireframe Object Editor - object.lnz");
      EXPECT_TRUE(contents(file) == original);
      EXPECT_EQ(filesIn(home.recovery()), std::vector<std::string>{});
      break;
    default:
      EXPECT_EQ(title, "Wireframe Object Editor - object.lnz");
      EXPECT_TRUE(contents(file) == original);
      EXPECT_EQ(recordsIn(home.recovery()), 1);
      EXPECT_EQ(filesIn(home.recovery()).size(), 2u);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, KilledEditor,
                         testing::Values(KilledRow{"Yes_recovers_100_lines", 100, MBID_YES},
                                         KilledRow{"No_deletes_the_copy", 100, MBID_NO},
                                         KilledRow{"Cancel_keeps_it_for_later", 100, MBID_CANCEL},
                                         KilledRow{"Yes_recovers_1000000_lines", 1000000, MBID_YES}),
                         [](const testing::TestParamInfo<KilledRow>& row) { return std::string(row.param.name); });

// Two editors at work on two files; one is killed. Its copy is offered only
// to an editor that opens its file (by Open here; at start, above) or starts
// without one; the other's is never offered while it runs, and goes when it
// ends normally.
TEST(TwoEditors, OnlyTheKilledOnesCopyIsOffered) {
  SharedStateHome home;
  const std::string a = home.file("a.lnz"), b = home.file("b.lnz");
  writeNumberedObject(a, 10);
  writeNumberedObject(b, 20);
  Probe first({a});
  Probe second({b});
  editUntilKept(first, home.file("a-screen.lnz"));
  editUntilKept(second, home.file("b-screen.lnz"));
  first.process.kill9();
  ASSERT_EQ(recordsIn(home.recovery()), 2);

  {
    // Started on the other file: nothing to offer; then Open of the killed
    // one's file offers its copy (kept for later here).
    EditorSession onB;
    home.use();
    onB.desktop.fileAnswers = {{a, DID_OK}};
    onB.desktop.messageBoxAnswers = {MBID_CANCEL};
    std::size_t boxesAtStart = 0;
    onB.run({b}, [&](Driver& driver) {
      ASSERT_TRUE(driver.waitUntilShown());
      driver.gui([&] { boxesAtStart = onB.desktop.messageBoxes.size(); });
      driver.command(IDM_OPEN);
      driver.quit();
    });
    EXPECT_EQ(boxesAtStart, 0u);
    ASSERT_EQ(onB.desktop.messageBoxes.size(), 1u);
    EXPECT_EQ(onB.desktop.messageBoxes[0].text.find("Recover unsaved changes to " + a + " from "), 0u);
  }
  {
    EditorSession withoutFile;
    home.use();
    withoutFile.desktop.messageBoxAnswers = {MBID_CANCEL};
    withoutFile.run({}, [](Driver& driver) {
      ASSERT_TRUE(driver.waitUntilShown());
      driver.quit();
    });
    ASSERT_EQ(withoutFile.desktop.messageBoxes.size(), 1u);
    EXPECT_EQ(withoutFile.desktop.messageBoxes[0].text.find("Recover unsaved changes to " + a + " from "), 0u);
  }
  EXPECT_EQ(second.ask("quit"), "ended");
  EXPECT_EQ(second.process.finish(), 0);
  EXPECT_EQ(recordsIn(home.recovery()), 1) << "the editor that ended normally left its copy, or the other's went";
}

// ---------------------------------------------------------------------------
// The copy holds what the list shows, whichever way the writer came by the
// list. Rows: what happens between the start with a file and the edits.

struct ListRow {
  const char* name;
  std::function<void(Driver&, EditorSession&, const std::string& file)> before;
};

class CopyOfTheList : public testing::TestWithParam<ListRow> {};

// This process's copy, as its record names it; "" when there is none.
std::string ownCopy() {
  const std::string folder = recoveryFolder();
  RecoveryRecord record;
  if (!parseRecoveryRecord(contents(folder + "/" + recoveryPrefix(getpid(), processStart(getpid())) + "record"),
                           &record)
           .empty())
    return "";
  return contents(folder + "/" + record.copy);
}

TEST_P(CopyOfTheList, HoldsWhatTheListShows) {
  EditorSession session;
  const std::string file = session.folder.file("object.lnz");
  const std::string screen = session.folder.file("screen.lnz");
  writeNumberedObject(file, 50);
  session.run({file}, [&](Driver& driver) {
    ASSERT_TRUE(driver.waitUntilShown());
    GetParam().before(driver, session, file);
    driver.click(IDC_ADD);
    driver.selectItem(10);
    driver.click(IDC_DELETE);
    bool written = false;
    driver.gui([&] {
      int error = 0;
      written = writeList(editorState->dialogWindow, screen.c_str(), editorState, &error);
    });
    ASSERT_TRUE(written);
    EXPECT_TRUE(eventually([&] { return ownCopy() == contents(screen); })) << "the copy differs from the list";
    driver.quit();
  });
}

INSTANTIATE_TEST_SUITE_P(
    Lists, CopyOfTheList,
    testing::Values(ListRow{"EditsAfterTheStart", [](Driver&, EditorSession&, const std::string&) {}},
                    // The writer meant to read the list from the file; it
                    // must notice that the file is no longer what was read.
                    ListRow{"FileChangedOnDiskAfterItWasRead",
                            [](Driver&, EditorSession&, const std::string& file) { writeNumberedObject(file, 70); }},
                    ListRow{"EditsAfterASave",
                            [](Driver& driver, EditorSession& session, const std::string&) {
                              driver.click(IDC_ADD);
                              driver.gui([&] { session.desktop.messageBoxAnswers = {MBID_OK}; });
                              driver.command(IDM_SAVE);
                            }}),
    [](const testing::TestParamInfo<ListRow>& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------------------
// The copy goes once the work is saved or given up, and stays while it is
// not. Rows: what is done once the copy is kept, and whether it stays.

struct RemovalRow {
  const char* name;
  std::function<void(Driver&, EditorSession&)> action;
  bool stays;
};

class Removal : public testing::TestWithParam<RemovalRow> {};

TEST_P(Removal, CopyFollowsTheUnsavedChanges) {
  EditorSession session;
  const std::string file = session.example("cube.lnz");
  const std::string folder = session.folder.file("state/praxolin/recovery");
  session.run({file}, [&](Driver& driver) {
    ASSERT_TRUE(driver.waitUntilShown());
    driver.click(IDC_ADD);
    ASSERT_TRUE(eventually([&] { return recordsIn(folder) == 1; })) << "no copy kept";
    GetParam().action(driver, session);
    if (GetParam().stays) {
      // Longer than a write or a removal takes.
      std::this_thread::sleep_for(kRecoveryInterval + 500ms);
      EXPECT_EQ(recordsIn(folder), 1);
    } else {
      EXPECT_TRUE(eventually([&] { return filesIn(folder).empty(); })) << "the copy was not removed";
    }
    driver.quit();
  });
  EXPECT_EQ(filesIn(folder), std::vector<std::string>{}) << "a normal end leaves no copy";
}

INSTANTIATE_TEST_SUITE_P(
    Events, Removal,
    testing::Values(
        RemovalRow{"Save",
                   [](Driver& d, EditorSession& s) {
                     d.gui([&] { s.desktop.messageBoxAnswers = {MBID_OK}; });
                     d.command(IDM_SAVE);
                   },
                   false},
        RemovalRow{"UndoBackToTheSavedState", [](Driver& d, EditorSession&) { d.command(IDM_UNDO); }, false},
        RemovalRow{"NewAnsweredNo",
                   [](Driver& d, EditorSession& s) {
                     d.gui([&] { s.desktop.messageBoxAnswers = {MBID_NO}; });
                     d.command(IDM_NEW);
                   },
                   false},
        RemovalRow{"OpenAnsweredNo",
                   [](Driver& d, EditorSession& s) {
                     const std::string other = s.example("house.lnz");
                     d.gui([&] {
                       s.desktop.messageBoxAnswers = {MBID_NO};
                       s.desktop.fileAnswers = {{other, DID_OK}};
                     });
                     d.command(IDM_OPEN);
                   },
                   false},
        // The changes are still there: Open was cancelled in its dialog.
        RemovalRow{"OpenAnsweredNoThenCancelled",
                   [](Driver& d, EditorSession& s) {
                     d.gui([&] { s.desktop.messageBoxAnswers = {MBID_NO}; });
                     d.command(IDM_OPEN);
                   },
                   true},
        RemovalRow{"NewCancelled",
                   [](Driver& d, EditorSession& s) {
                     d.gui([&] { s.desktop.messageBoxAnswers = {MBID_CANCEL}; });
                     d.command(IDM_NEW);
                   },
                   true},
        RemovalRow{"AnotherAdd", [](Driver& d, EditorSession&) { d.click(IDC_ADD); }, true}),
    [](const testing::TestParamInfo<RemovalRow>& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------------------
// A recovery folder that is not the user's own private one is never written:
// editing goes on, and the title says once that unsaved work is not being
// kept aside. Rows: what lies where the folder should be.

struct FolderRow {
  const char* name;
  std::function<std::string(const std::string& folder, const std::string& scratch)> make;  // "" or why skipped
};

class ForeignFolder : public testing::TestWithParam<FolderRow> {};

TEST_P(ForeignFolder, EditingGoesOnAndTheTitleSaysSo) {
  EditorSession session;
  const std::string folder = session.folder.file("state/praxolin/recovery");
  std::filesystem::create_directories(session.folder.file("state/praxolin"));
  const std::string skipped = GetParam().make(folder, session.folder.path());
  if (!skipped.empty()) GTEST_SKIP() << skipped;
  std::vector<std::string> titles;
  LONG items = 0;
  testing::internal::CaptureStderr();
  session.run({}, [&](Driver& driver) {
    ASSERT_TRUE(driver.waitUntilShown());
    driver.click(IDC_ADD);
    EXPECT_TRUE(eventually([&] { return driver.title().ends_with(" - unsaved work is not being kept aside"); }))
        << driver.title();
    titles.push_back(driver.title());
    // The next change tries again, and fails again without a second word.
    driver.click(IDC_ADD);
    std::this_thread::sleep_for(kRecoveryInterval + 1s);
    titles.push_back(driver.title());
    items = driver.itemCount();
    driver.quit();
  });
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(items, 2);
  EXPECT_EQ(session.desktop.messageBoxes.size(), 0u);
  EXPECT_EQ(titles, (std::vector<std::string>{"Wireframe Object Editor - Untitled* - unsaved work is not being kept aside",
                                              "Wireframe Object Editor - Untitled* - unsaved work is not being kept aside"}));
  const std::string said = "praxolin: unsaved work is not being kept aside: ";
  EXPECT_NE(errors.find(said), std::string::npos) << errors;
  EXPECT_EQ(errors.find(said), errors.rfind(said)) << "said more than once:\n" << errors;
  EXPECT_EQ(filesIn(folder), std::vector<std::string>{});
  EXPECT_EQ(filesIn(session.folder.file("elsewhere")), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Folders, ForeignFolder,
    testing::Values(
        FolderRow{"AnotherUsers",
                  [](const std::string& folder, const std::string&) -> std::string {
                    if (geteuid() != 0) return "only root can give a folder to another user";
                    if (mkdir(folder.c_str(), 0700) != 0 || chown(folder.c_str(), 65534, 65534) != 0)
                      return "cannot make another user's folder";
                    return "";
                  }},
        FolderRow{"OpenToOthers",
                  [](const std::string& folder, const std::string&) -> std::string {
                    return mkdir(folder.c_str(), 0700) == 0 && chmod(folder.c_str(), 0755) == 0 ? "" : "mkdir";
                  }},
        FolderRow{"ALinkToAPrivateFolder",
                  [](const std::string& folder, const std::string& scratch) -> std::string {
                    const std::string elsewhere = scratch + "/elsewhere";
                    return mkdir(elsewhere.c_str(), 0700) == 0 && symlink(elsewhere.c_str(), folder.c_str()) == 0
                               ? ""
                               : "cannot make the link";
                  }}),
    [](const testing::TestParamInfo<FolderRow>& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------------------
// Copies left by an editor that is gone, made here by hand. Only a whole one
// of the user's own is offered; the rest are ignored with one line on
// standard error and never loaded. Rows: what is wrong with the copy.

struct LeftRow {
  const char* name;
  // Changes the record before it is written, or the files after.
  std::function<void(RecoveryRecord&, const std::string& document)> changeRecord;
  std::function<void(const std::string& copy, const std::string& record)> changeFiles;
  bool offered;
};

class LeftCopy : public testing::TestWithParam<LeftRow> {};

// The session's recovery folder, made private as the editor makes it; ""
// when it cannot be made.
std::string privateRecoveryFolder(EditorSession& session) {
  const std::string folder = session.folder.file("state/praxolin/recovery");
  std::filesystem::create_directories(folder);
  for (const std::string& made : {session.folder.file("state"), session.folder.file("state/praxolin"), folder})
    if (chmod(made.c_str(), 0700) != 0) return "";
  return folder;
}

pid_t deadPid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

TEST_P(LeftCopy, OnlyAWholeCopyOfTheUsersOwnIsOffered) {
  EditorSession session;
  const std::string folder = privateRecoveryFolder(session);
  ASSERT_FALSE(folder.empty());
  const std::string document = session.folder.file("document.lnz");
  writeNumberedObject(document, 5);

  RecoveryRecord record;
  record.pid = deadPid();
  record.started = 1;
  record.uid = geteuid();
  record.time = std::time(nullptr);
  record.document = document;
  const std::string prefix = recoveryPrefix(record.pid, record.started);
  record.copy = prefix + "1.lnz";
  writeNumberedObject(folder + "/" + record.copy, 3);
  record.bytes = contents(folder + "/" + record.copy).size();
  GetParam().changeRecord(record, document);
  const std::string recordPath = folder + "/" + prefix + "record";
  putContents(recordPath, formatRecoveryRecord(record));
  chmod(recordPath.c_str(), 0600);
  chmod((folder + "/" + record.copy).c_str(), 0600);
  GetParam().changeFiles(folder + "/" + record.copy, recordPath);

  if (GetParam().offered) session.desktop.messageBoxAnswers = {MBID_YES};
  LONG items = -1;
  testing::internal::CaptureStderr();
  session.run({}, [&](Driver& driver) {
    ASSERT_TRUE(driver.waitUntilShown());
    items = driver.itemCount();
    driver.quit();
  });
  const std::string errors = testing::internal::GetCapturedStderr();
  const std::string ignoring = "praxolin: ignoring the recovery record " + recordPath + ": ";
  if (GetParam().offered) {
    ASSERT_EQ(session.desktop.messageBoxes.size(), 1u);
    EXPECT_EQ(items, 3);
    EXPECT_EQ(errors.find(ignoring), std::string::npos) << errors;
  } else {
    EXPECT_EQ(session.desktop.messageBoxes.size(), 0u) << session.desktop.messageBoxes[0].text;
    EXPECT_EQ(items, 0);
    EXPECT_NE(errors.find(ignoring), std::string::npos) << errors;
    EXPECT_EQ(errors.find("praxolin: ignoring"), errors.rfind("praxolin: ignoring")) << errors;
  }
}

void keep(RecoveryRecord&, const std::string&) {}
void keepFiles(const std::string&, const std::string&) {}

INSTANTIATE_TEST_SUITE_P(
    Copies, LeftCopy,
    testing::Values(
        LeftRow{"WholeAndTheUsersOwn", keep, keepFiles, true},
        LeftRow{"CopyCutShort", keep,
                [](const std::string& copy, const std::string&) {
                  ASSERT_EQ(truncate(copy.c_str(), static_cast<off_t>(contents(copy).size() - 20)), 0);
                },
                false},
        LeftRow{"RecordDamaged", keep,
                [](const std::string&, const std::string& record) {
                  std::string text = contents(record);
                  text[text.find("document") + 12] ^= 1;
                  putContents(record, text);
                },
                false},
        LeftRow{"RecordOfAnotherUser", [](RecoveryRecord& r, const std::string&) { r.uid = geteuid() + 1; },
                keepFiles, false},
        LeftRow{"RecordNamesAnotherUsersFile",
                [](RecoveryRecord& r, const std::string& document) {
                  if (geteuid() == 0) {
                    ASSERT_EQ(chown(document.c_str(), 65534, 65534), 0);
                  } else {
                    r.document = "/etc/passwd";
                  }
                },
                keepFiles, false}),
    [](const testing::TestParamInfo<LeftRow>& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------------------
// What editors killed in the middle of a write leave in the recovery folder
// goes at the next start: a copy that no record names, of an editor that has
// ended, and a temporary file of a replacement that nothing writes any more.
// Records and what they name, the files of editors at work, fresh temporary
// files and anything else stay.
TEST(Leftovers, GoAtTheNextStartAndNothingElseDoes) {
  EditorSession session;
  const std::string folder = privateRecoveryFolder(session);
  ASSERT_FALSE(folder.empty());
  const std::string ended = recoveryPrefix(deadPid(), 1);
  const std::string endedWithRecord = recoveryPrefix(deadPid(), 2);
  const std::string atWork = recoveryPrefix(getpid(), processStart(getpid()));
  const struct {
    std::string name;
    bool old;  // written an hour ago
    bool stays;
  } files[] = {
      {ended + "1.lnz", false, false},
      {ended + "7.lnz", true, false},
      {".lnz-save-0123456789abcdef", true, false},
      {".lnz-save-fedcba9876543210", false, true},
      {endedWithRecord + "1.lnz", false, true},
      // Damaged, so that nothing is offered; it is reported, not removed.
      {endedWithRecord + "record", false, true},
      {atWork + "3.lnz", false, true},
      {"notes.txt", true, true},
  };
  for (const auto& file : files) {
    putContents(folder + "/" + file.name, "left behind\n");
    chmod((folder + "/" + file.name).c_str(), 0600);
    if (file.old) {
      const timespec hourAgo[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, (folder + "/" + file.name).c_str(), hourAgo, 0), 0);
    }
  }
  testing::internal::CaptureStderr();
  session.run({}, [&](Driver& driver) {
    ASSERT_TRUE(driver.waitUntilShown());
    driver.quit();
  });
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(session.desktop.messageBoxes.empty());
  for (const auto& file : files)
    EXPECT_EQ(std::filesystem::exists(folder + "/" + file.name), file.stays) << file.name;
}

// ---------------------------------------------------------------------------
// A full disk: the recovery folder on a tmpfs with no byte left. Editing
// goes on, the title says so, nothing is left behind; once there is room,
// the next change keeps the copy again.
TEST(FullDisk, EditingGoesOnAndTheNextChangeTriesAgain) {
  PrivateDevShmRun run = runWithPrivateDevShm(512 * 1024, []() -> std::string {
    const std::string home = "/dev/shm/state";
    const std::string folder = home + "/praxolin/recovery";
    std::filesystem::create_directories(folder);
    for (const std::string& f : {home, home + "/praxolin", folder}) chmod(f.c_str(), 0700);
    std::string problems = fillDevShm();
    if (!problems.empty()) return problems;
    setenv("XDG_STATE_HOME", home.c_str(), 1);
    Probe probe({});
    auto expect = [&](const std::string& what, const std::string& got, const std::string& wanted) {
      if (got != wanted) problems += what + ": \"" + got + "\" instead of \"" + wanted + "\"; ";
    };
    const std::string warned = "Wireframe Object Editor - Untitled* - unsaved work is not being kept aside";
    expect("start", probe.process.line(), "shown");
    expect("add", probe.ask("add 1 2 3 4 5 6"), "done");
    std::string title;
    eventually([&] { return (title = probe.ask("title")) == warned; });
    expect("title on a full disk", title, warned);
    expect("boxes", probe.ask("boxes"), "0");
    expect("add", probe.ask("add 6 5 4 3 2 1"), "done");
    expect("lines", probe.ask("count"), "2");
    if (!filesIn(folder).empty()) problems += "files left in the recovery folder: " + filesIn(folder)[0] + "; ";
    unlink("/dev/shm/filler");
    expect("add", probe.ask("add 7 7 7 7 7 7"), "done");
    eventually([&] { return (title = probe.ask("title")) != warned; });
    expect("title with room again", title, "Wireframe Object Editor - Untitled*");
    if (recordsIn(folder) != 1) problems += "no copy kept once there was room; ";
    expect("quit", probe.ask("quit"), "ended");
    expect("exit status", std::to_string(probe.process.finish()), "0");
    return problems;
  });
  if (!run.ran) GTEST_SKIP() << "needs a mount namespace of its own (root, and unshare allowed): " << run.failure;
  EXPECT_EQ(run.failure, "");
}

}  // namespace
