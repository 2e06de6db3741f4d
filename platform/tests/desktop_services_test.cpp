// Message boxes, the file dialog and the alarm through the scripted
// desktop services.
#include <gtest/gtest-spi.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstring>
#include <fstream>

#include "platform/testing/scripted_desktop_services.h"
#include "platform/tests/window_fixture.h"

namespace testing_windows {
namespace {

class DesktopServicesTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    previous_ = setDesktopServices(&scripted_);
    dialog_ = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, nullptr, NULLHANDLE, kDialog, nullptr);
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the scripted services go out of use before the base fixture tears
    // down.
    setDesktopServices(previous_);
    WindowTest::TearDown();
  }
  ScriptedDesktopServices scripted_;
  DesktopServices* previous_ = nullptr;
  HWND dialog_ = NULLHANDLE;
};

TEST_F(DesktopServicesTest, MessageBoxIsRecordedWithOwnerDisabledMeanwhile) {
  scripted_.messageBoxAnswers.push_back(MBID_CANCEL);
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, dialog_, "File x saved.", "Object Editor", 0, MB_OKCANCEL | MB_INFORMATION),
            MBID_CANCEL);
  ASSERT_EQ(scripted_.messageBoxes.size(), 1u);
  const auto& call = scripted_.messageBoxes[0];
  EXPECT_EQ(call.owner, dialog_);
  EXPECT_EQ(call.text, "File x saved.");
  EXPECT_EQ(call.title, "Object Editor");
  EXPECT_EQ(call.style, MB_OKCANCEL | MB_INFORMATION);
  // Noted while the box was up, unlike the check below it, which looks at the owner after the call
  // returned. Together they show that the owner is disabled for the box and enabled again.
  EXPECT_FALSE(call.ownerEnabled);
  EXPECT_TRUE(WinIsWindowEnabled(dialog_));
}

// A question nobody scripted fails the test and changes as little as it
// can; a box of OK alone has nothing to choose.
struct UnscriptedCase {
  const char* name;
  ULONG style;
  // The choice expected when no answer is queued: Cancel where the style offers it, No for a plain
  // Yes/No box.
  ULONG answer;
  bool fails;
};

class UnscriptedBox : public DesktopServicesTest, public ::testing::WithParamInterface<UnscriptedCase> {};

TEST_P(UnscriptedBox, FailsTheTestWhenItAsksAndTakesTheCautiousAnswer) {
  ULONG answer = 0;
  if (GetParam().fails) {
    // The macro catches the failure raised inside the call and passes only if there is exactly one
    // and its message contains the question's text. The assignment still takes effect, so the
    // answer can be checked below.
    EXPECT_NONFATAL_FAILURE(answer = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Save changes to x?", "c", 0,
                                                   GetParam().style),
                            "Save changes to x?");
  } else {
    answer = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Save changes to x?", "c", 0, GetParam().style);
  }
  EXPECT_EQ(answer, GetParam().answer);
}

const UnscriptedCase kUnscripted[] = {
    {"Ok", MB_OK | MB_ERROR, MBID_OK, false},
    {"OkCancel", MB_OKCANCEL, MBID_CANCEL, true},
    {"YesNo", MB_YESNO | MB_QUERY, MBID_NO, true},
    {"YesNoCancel", MB_YESNOCANCEL | MB_QUERY, MBID_CANCEL, true},
    {"RetryCancel", MB_RETRYCANCEL, MBID_CANCEL, true},
};

INSTANTIATE_TEST_SUITE_P(Styles, UnscriptedBox, ::testing::ValuesIn(kUnscripted),
                         [](const auto& info) { return std::string(info.param.name); });

FILEDLG openDialogRecord() {
  FILEDLG dlg{};
  dlg.cbSize = sizeof dlg;
  // The braces zero all other members, so the type pointer stays null until a test sets it. The
  // mask in the name field is what the cancel and refusal tests expect to find unchanged.
  dlg.fl = FDS_OPEN_DIALOG | FDS_CENTER;
  std::strcpy(dlg.szFullFile, "*.lnz");
  return dlg;
}

TEST_F(DesktopServicesTest, ChosenFileComesBackWithOk) {
  scripted_.fileAnswers.push_back({"/tmp/cube.lnz", DID_OK});
  FILEDLG dlg = openDialogRecord();
  // The return value says only that the dialog ran; it is non-null after a cancel too. Which
  // button ended it is in lReturn.
  EXPECT_NE(WinFileDlg(HWND_DESKTOP, dialog_, &dlg), NULLHANDLE);
  EXPECT_EQ(dlg.lReturn, DID_OK);
  EXPECT_STREQ(dlg.szFullFile, "/tmp/cube.lnz");
  ASSERT_EQ(scripted_.fileDialogs.size(), 1u);
  EXPECT_EQ(scripted_.fileDialogs[0].initialName, "*.lnz");
  EXPECT_EQ(scripted_.fileDialogs[0].flags, FDS_OPEN_DIALOG | FDS_CENTER);
  EXPECT_EQ(scripted_.fileDialogs[0].owner, dialog_);
}

TEST_F(DesktopServicesTest, CancelledDialogLeavesNameAndReportsCancel) {
  // The answer carries a name on purpose, to show that a name is not copied into the record when
  // the dialog ends with Cancel.
  scripted_.fileAnswers.push_back({"/tmp/ignored.lnz", DID_CANCEL});
  FILEDLG dlg = openDialogRecord();
  EXPECT_NE(WinFileDlg(HWND_DESKTOP, dialog_, &dlg), NULLHANDLE);
  EXPECT_EQ(dlg.lReturn, DID_CANCEL);
  EXPECT_STREQ(dlg.szFullFile, "*.lnz");
}

TEST_F(DesktopServicesTest, NameTooLongForTheRecordIsRefused) {
  // With its terminating null this name takes CCHMAXPATH + 1 bytes. It is refused whole, not cut
  // short: the record reports Cancel with an error code and keeps its old name.
  scripted_.fileAnswers.push_back({std::string(CCHMAXPATH, 'a'), DID_OK});
  FILEDLG dlg = openDialogRecord();
  WinFileDlg(HWND_DESKTOP, dialog_, &dlg);
  EXPECT_EQ(dlg.lReturn, DID_CANCEL);
  EXPECT_EQ(dlg.lSRC, FDS_ERR_PATH_TOO_LONG);
  EXPECT_STREQ(dlg.szFullFile, "*.lnz");
}

TEST_F(DesktopServicesTest, UnusableRecordFailsWithoutShowingAnything) {
  FILEDLG dlg = openDialogRecord();
  dlg.cbSize = 4;
  EXPECT_EQ(WinFileDlg(HWND_DESKTOP, dialog_, &dlg), NULLHANDLE);
  EXPECT_EQ(WinFileDlg(HWND_DESKTOP, dialog_, nullptr), NULLHANDLE);
  EXPECT_TRUE(scripted_.fileDialogs.empty());
}

constexpr const char* kObjects = "Wireframe objects (*.lnz)";

TEST(DefaultExtension, ComesFromATypeOfOneMaskAndGoesOnNamesWithoutADot) {
  // One mask gives its extension; two masks leave no single choice, and "*" has none to give, so
  // both yield an empty string, as does a null type.
  EXPECT_EQ(defaultExtensionOf(kObjects), "lnz");
  EXPECT_EQ(defaultExtensionOf("Objects (*.lnz *.dat)"), "");
  EXPECT_EQ(defaultExtensionOf("Everything (*)"), "");
  EXPECT_EQ(defaultExtensionOf(nullptr), "");
  EXPECT_EQ(withDefaultExtension("/d/square", "lnz"), "/d/square.lnz");
  EXPECT_EQ(withDefaultExtension("/d/square.lnz", "lnz"), "/d/square.lnz");
  EXPECT_EQ(withDefaultExtension("/d/notes.txt", "lnz"), "/d/notes.txt");
  // Only a dot in the last path component counts: the one in the folder "d.x" does not stop
  // "square" from getting its extension.
  EXPECT_EQ(withDefaultExtension("/d.x/square", "lnz"), "/d.x/square.lnz");
  EXPECT_EQ(withDefaultExtension("/d/square", ""), "/d/square");
}

// The scripted Save As dialog asks about the name it hands back, extension
// added; No leaves it up for the next answer.
class ScriptedSaveAs : public DesktopServicesTest {
 protected:
  void SetUp() override {
    DesktopServicesTest::SetUp();
    ASSERT_TRUE(folder_.isValid());
    // The temporary stream closes at the end of this statement, so the file is on disk before a
    // dialog looks for it.
    std::ofstream(path("square.lnz")) << "old";
  }
  std::string path(const std::string& name) const { return folder_.filePath(QString::fromStdString(name)).toStdString(); }
  FILEDLG saveAs() {
    FILEDLG dlg = openDialogRecord();
    dlg.fl = FDS_SAVEAS_DIALOG | FDS_CENTER;
    // The type supplies the default extension: its one mask "*.lnz" turns "square" into
    // "square.lnz".
    dlg.pszIType = kObjects;
    WinFileDlg(HWND_DESKTOP, dialog_, &dlg);
    return dlg;
  }
  QTemporaryDir folder_;
};

TEST_F(ScriptedSaveAs, AsksAboutTheNameWithItsExtensionAndNoTakesTheNextName) {
  // "square" becomes "square.lnz", which exists, so the first No is used; "square.lnz" is asked
  // about as it stands and takes the second No; "circle" becomes "circle.lnz", which does not
  // exist, so it is accepted without a question. Three answers thus lead to two questions.
  scripted_.fileAnswers = {{path("square"), DID_OK}, {path("square.lnz"), DID_OK}, {path("circle"), DID_OK}};
  scripted_.replaceAnswers = {false, false};
  const FILEDLG dlg = saveAs();
  EXPECT_EQ(scripted_.replaceQuestions, (std::vector<std::string>{path("square.lnz"), path("square.lnz")}));
  EXPECT_EQ(dlg.lReturn, DID_OK);
  EXPECT_EQ(dlg.szFullFile, path("circle.lnz"));
  EXPECT_EQ(scripted_.fileDialogs.at(0).fileType, kObjects);
}

TEST_F(ScriptedSaveAs, YesHandsTheNameBack) {
  scripted_.fileAnswers = {{path("square"), DID_OK}};
  scripted_.replaceAnswers = {true};
  const FILEDLG dlg = saveAs();
  EXPECT_EQ(dlg.lReturn, DID_OK);
  EXPECT_EQ(dlg.szFullFile, path("square.lnz"));
}

TEST_F(ScriptedSaveAs, AnUnscriptedQuestionFailsTheTestAndReplacesNothing) {
  scripted_.fileAnswers = {{path("square"), DID_OK}};
  FILEDLG dlg{};
  // With no replace answer queued, the question counts as a test failure and the dialog ends as
  // cancelled, so "square.lnz" is not handed back.
  EXPECT_NONFATAL_FAILURE(dlg = saveAs(), "replace");
  EXPECT_EQ(dlg.lReturn, DID_CANCEL);
}

// The Qt dialog behind WinFileDlg, used as a person would: what it shows
// when it comes up, and what it asks and hands back for each name typed.
struct QtDialogSeen {
  QString folder;
  QStringList filters;
  QString nameShown;
  std::vector<QString> questions;
};

// Types each name in turn and presses Save (Open), answering each question
// with the next of `replace`; cancels once the names are used up.
QtDialogSeen runQtFileDialog(FILEDLG* dlg, const QStringList& names, std::vector<bool> replace) {
  QtDialogSeen seen;
  int typed = 0;
  bool firstLook = true;
  // WinFileDlg does not return until the dialog closes, so the typing has to happen in timer
  // events delivered by the dialog's own loop.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    // A question box lies above the file dialog and is the active modal widget while it is up, so
    // it is answered before another name is typed.
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      if (!box->isVisible()) return;
      seen.questions.push_back(box->text());
      // Once the replies run out, the answer is No.
      const bool yes = !replace.empty() && replace.front();
      if (!replace.empty()) replace.erase(replace.begin());
      box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
      return;
    }
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog || !dialog->isVisible()) return;
    // Object names of the child widgets in Qt's own file dialog. If either is not found, this tick
    // does nothing and the next one tries again.
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
    if (!edit || !buttons) return;
    // Taken before the first name is typed, so nameShown is what the dialog itself proposed.
    if (firstLook) {
      firstLook = false;
      seen.folder = dialog->directory().absolutePath();
      seen.filters = dialog->nameFilters();
      seen.nameShown = edit->text();
    }
    // Reached only if the dialog is still up after the last name, for instance after a No. With an
    // empty list it cancels on the first look.
    if (typed == names.size()) {
      dialog->reject();
      return;
    }
    edit->setText(names[typed++]);
    // Pressed from an event of its own: the question it may bring up runs
    // a loop of its own, in which this timer must go on looking.
    QAbstractButton* accept = buttons->button(QDialogButtonBox::Save);
    if (!accept) accept = buttons->button(QDialogButtonBox::Open);
    QTimer::singleShot(0, accept, &QAbstractButton::click);
  });
  poll.start(20);
  WinFileDlg(HWND_DESKTOP, NULLHANDLE, dlg);
  return seen;
}

class QtFileDialog : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(folder_.isValid());
    std::ofstream(path("square.lnz")) << "old";
  }
  std::string path(const std::string& name) const { return folder_.filePath(QString::fromStdString(name)).toStdString(); }
  FILEDLG record(ULONG flags, const std::string& start) const {
    FILEDLG dlg = openDialogRecord();
    dlg.fl = flags | FDS_CENTER;
    dlg.pszIType = kObjects;
    std::strcpy(dlg.szFullFile, start.c_str());
    return dlg;
  }
  QTemporaryDir folder_;
};

TEST_F(QtFileDialog, SaveAsStartsAtTheNameGivenAndAsksBeforeReplacingWhatEitherNameLeadsTo) {
  FILEDLG dlg = record(FDS_SAVEAS_DIALOG, path("drawn.lnz"));
  // Both names lead to the existing "square.lnz" and both questions get No, so the names run out
  // and the helper cancels. The file must still hold "old".
  const QtDialogSeen seen = runQtFileDialog(&dlg, {"square", "square.lnz"}, {false, false});
  EXPECT_EQ(seen.folder, folder_.path());
  EXPECT_EQ(seen.nameShown, "drawn.lnz");
  EXPECT_EQ(seen.filters, QStringList{kObjects});
  ASSERT_EQ(seen.questions.size(), 2u) << "each name typed leads to square.lnz, which exists";
  for (const QString& question : seen.questions) EXPECT_TRUE(question.contains("square.lnz")) << question.toStdString();
  EXPECT_EQ(dlg.lReturn, DID_CANCEL);
  std::ifstream kept(path("square.lnz"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");
}

TEST_F(QtFileDialog, SaveAsHandsBackTheNameWithItsExtensionOnceReplacingIsConfirmed) {
  FILEDLG dlg = record(FDS_SAVEAS_DIALOG, path("drawn.lnz"));
  const QtDialogSeen seen = runQtFileDialog(&dlg, {"square"}, {true});
  EXPECT_EQ(seen.questions.size(), 1u);
  EXPECT_EQ(dlg.lReturn, DID_OK);
  EXPECT_EQ(dlg.szFullFile, path("square.lnz"));
}

TEST_F(QtFileDialog, OpenStartsInTheFolderGivenWithTheTypesFilter) {
  // The folder part of the path decides where the dialog starts, while the mask takes the place of
  // a name. No names are typed, so the dialog is only looked at and then cancelled.
  FILEDLG dlg = record(FDS_OPEN_DIALOG, path("*.lnz"));
  const QtDialogSeen seen = runQtFileDialog(&dlg, {}, {});
  EXPECT_EQ(seen.folder, folder_.path());
  EXPECT_EQ(seen.filters, QStringList{kObjects});
  EXPECT_EQ(dlg.lReturn, DID_CANCEL);
}

TEST_F(DesktopServicesTest, AlarmIsRecorded) {
  EXPECT_TRUE(WinAlarm(HWND_DESKTOP, WA_ERROR));
  // Comparing the whole list also shows that the alarm was passed on exactly once.
  EXPECT_EQ(scripted_.alarms, std::vector<ULONG>{WA_ERROR});
}

}  // namespace
}  // namespace testing_windows
