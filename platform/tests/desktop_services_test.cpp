// Message boxes, the file dialog and the alarm through the scripted
// desktop services.
#include <cstring>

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
  EXPECT_FALSE(call.ownerEnabled);
  EXPECT_TRUE(WinIsWindowEnabled(dialog_));
}

struct DefaultAnswerCase {
  const char* name;
  ULONG style;
  ULONG answer;
};

class DefaultAnswerTest : public DesktopServicesTest, public ::testing::WithParamInterface<DefaultAnswerCase> {};

TEST_P(DefaultAnswerTest, UnscriptedBoxAnswersWithItsFirstButton) {
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "t", "c", 0, GetParam().style), GetParam().answer);
}

const DefaultAnswerCase kDefaultAnswers[] = {
    {"Ok", MB_OK | MB_ERROR, MBID_OK},
    {"OkCancel", MB_OKCANCEL, MBID_OK},
    {"YesNo", MB_YESNO | MB_QUERY, MBID_YES},
    {"RetryCancel", MB_RETRYCANCEL, MBID_RETRY},
};

INSTANTIATE_TEST_SUITE_P(Styles, DefaultAnswerTest, ::testing::ValuesIn(kDefaultAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

FILEDLG openDialogRecord() {
  FILEDLG dlg{};
  dlg.cbSize = sizeof dlg;
  dlg.fl = FDS_OPEN_DIALOG | FDS_CENTER;
  std::strcpy(dlg.szFullFile, "*.lnz");
  return dlg;
}

TEST_F(DesktopServicesTest, ChosenFileComesBackWithOk) {
  scripted_.fileAnswers.push_back({"/tmp/cube.lnz", DID_OK});
  FILEDLG dlg = openDialogRecord();
  EXPECT_NE(WinFileDlg(HWND_DESKTOP, dialog_, &dlg), NULLHANDLE);
  EXPECT_EQ(dlg.lReturn, DID_OK);
  EXPECT_STREQ(dlg.szFullFile, "/tmp/cube.lnz");
  ASSERT_EQ(scripted_.fileDialogs.size(), 1u);
  EXPECT_EQ(scripted_.fileDialogs[0].initialName, "*.lnz");
  EXPECT_EQ(scripted_.fileDialogs[0].flags, FDS_OPEN_DIALOG | FDS_CENTER);
  EXPECT_EQ(scripted_.fileDialogs[0].owner, dialog_);
}

TEST_F(DesktopServicesTest, CancelledDialogLeavesNameAndReportsCancel) {
  scripted_.fileAnswers.push_back({"/tmp/ignored.lnz", DID_CANCEL});
  FILEDLG dlg = openDialogRecord();
  EXPECT_NE(WinFileDlg(HWND_DESKTOP, dialog_, &dlg), NULLHANDLE);
  EXPECT_EQ(dlg.lReturn, DID_CANCEL);
  EXPECT_STREQ(dlg.szFullFile, "*.lnz");
}

TEST_F(DesktopServicesTest, NameTooLongForTheRecordIsRefused) {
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

TEST_F(DesktopServicesTest, AlarmIsRecorded) {
  EXPECT_TRUE(WinAlarm(HWND_DESKTOP, WA_ERROR));
  EXPECT_EQ(scripted_.alarms, std::vector<ULONG>{WA_ERROR});
}

}  // namespace
}  // namespace testing_windows
