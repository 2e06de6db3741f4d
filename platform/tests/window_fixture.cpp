/*
 * Gives each window test a fresh queue and the same set of dialog, menu and icon templates, and
 * turns the messages its dialogs receive into lines of text to compare. SetUp makes the queue and
 * registers the templates, which openDialog needs before it can load one. From then on
 * recordingDialogProc passes each message through describe into the list behind trace(), in the
 * order of arrival. That list outlives the single test, so SetUp empties it, and openDialog does
 * so again once the dialog has settled.
 */
#include "platform/tests/window_fixture.h"

#include <map>

namespace testing_windows {

void registerTestTemplates() {
  const std::vector<ControlTemplate> controls = {
      {ControlClass::Static, "Label", kLabel, 4, 80, 40, 8, SS_TEXT | DT_LEFT | DT_TOP | WS_VISIBLE,
       {ppColor(PP_FOREGROUNDCOLOR, 255, 0, 255)}},
      {ControlClass::Static, "", kPane, 100, 40, 80, 50, SS_FGNDRECT | WS_VISIBLE, {}},
      // Template order, not position, decides the tab order: B comes after
      // A although it stands to its left.
      {ControlClass::SpinButton, "", kSpinA, 50, 60, 40, 12, SPBS_NUMERICONLY | WS_TABSTOP | WS_VISIBLE, {}},
      {ControlClass::ListBox, "", kList, 4, 4, 90, 30, WS_TABSTOP | WS_VISIBLE,
       {ppText(PP_FONTNAMESIZE, "10.System Monospaced")}},
      {ControlClass::Button, "~Push & Pull", kButton, 100, 4, 40, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, {}},
      {ControlClass::SpinButton, "", kSpinB, 4, 60, 40, 12, SPBS_NUMERICONLY | WS_TABSTOP | WS_VISIBLE, {}},
  };
  // Without WS_VISIBLE this dialog stays hidden after loading, so openDialog shows it itself; the
  // two dialogs registered next carry the flag.
  registerDialogTemplate(NULLHANDLE, {kDialog, "Test Dialog", 10, 10, 200, 100, FCF_TITLEBAR | FCF_SYSMENU,
                                      FS_DLGBORDER, controls});
  registerDialogTemplate(NULLHANDLE, {kVisibleDialog, "Visible", 20, 20, 120, 60, FCF_TITLEBAR | FCF_SYSMENU,
                                      FS_DLGBORDER | WS_VISIBLE,
                                      {{ControlClass::Button, "~OK", DID_OK, 4, 4, 40, 14,
                                        BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, {}}}});
  registerDialogTemplate(NULLHANDLE, {kCheckDialog, "Check", 30, 30, 120, 40, FCF_TITLEBAR | FCF_SYSMENU,
                                      FS_DLGBORDER | WS_VISIBLE,
                                      {{ControlClass::Button, "~Wrap", kCheckBox, 4, 4, 80, 10,
                                        BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, {}}}});
  registerMenuTemplate(NULLHANDLE, {kMenu,
                                    {menuSubmenu(kMenuFile, "~File",
                                                 {menuCommand(kMenuOpen, "~Open..."), menuSeparator(),
                                                  menuCommand(kMenuExit, "E~xit")})}});
  IconTemplate icon{kIcon, 4, 2, {2, 1}, {"0C.F", "9AE."}, '.', 1.0, {}};
  registerIconTemplate(NULLHANDLE, icon);
}

// A message missing from the table still gives a line, with its number: "message 1234". A push
// button with id 14 gives "WM_COMMAND 14 from pushbutton", and a source not in the table gives "?"
// at the end.
std::string describe(ULONG msg, MPARAM mp1, MPARAM mp2) {
  static const std::map<ULONG, std::string> names = {
      {WM_CREATE, "WM_CREATE"},   {WM_DESTROY, "WM_DESTROY"}, {WM_COMMAND, "WM_COMMAND"},
      {WM_CONTROL, "WM_CONTROL"}, {WM_CLOSE, "WM_CLOSE"},     {WM_QUIT, "WM_QUIT"},
      {WM_PAINT, "WM_PAINT"},     {WM_INITDLG, "WM_INITDLG"}, {WM_SETICON, "WM_SETICON"},
      {WM_UPDATEFRAME, "WM_UPDATEFRAME"}, {WM_CHAR, "WM_CHAR"}, {WM_ERASEBACKGROUND, "WM_ERASEBACKGROUND"},
      {WM_SETTITLEMARK, "WM_SETTITLEMARK"},
  };
  static const std::map<USHORT, std::string> virtualKeys = {
      {VK_DELETE, "VK_DELETE"}, {VK_NEWLINE, "VK_NEWLINE"}, {VK_ESC, "VK_ESC"}};
  static const std::map<USHORT, std::string> codes = {
      {SPBN_CHANGE, "SPBN_CHANGE"}, {SPBN_ENDSPIN, "SPBN_ENDSPIN"}, {SPBN_KILLFOCUS, "SPBN_KILLFOCUS"},
  };
  static const std::map<USHORT, std::string> sources = {
      {CMDSRC_PUSHBUTTON, "pushbutton"}, {CMDSRC_MENU, "menu"}, {CMDSRC_ACCELERATOR, "accelerator"},
      {CMDSRC_OTHER, "other"}};
  auto name = names.find(msg);
  std::string text = name != names.end() ? name->second : "message " + std::to_string(msg);
  if (msg == WM_COMMAND) {
    // For a command, the low half of mp2 holds the source and the low half of mp1 the id. The cast
    // to USHORT keeps values above 32767 from turning negative in the text.
    auto source = sources.find(static_cast<USHORT>(SHORT1FROMMP(mp2)));
    text += " " + std::to_string(static_cast<USHORT>(SHORT1FROMMP(mp1))) + " from " +
            (source != sources.end() ? source->second : "?");
  } else if (msg == WM_CHAR) {
    // The virtual key, and whether the key went down or up.
    const auto flags = static_cast<USHORT>(SHORT1FROMMP(mp1));
    const auto vk = static_cast<USHORT>(SHORT2FROMMP(mp2));
    auto key = virtualKeys.find(vk);
    // The key is named only when the flags say that the virtual key field counts. Pressing Escape
    // gives "WM_CHAR VK_ESC down"; a message without KC_VIRTUALKEY gives just "WM_CHAR down" or
    // "WM_CHAR up".
    if (flags & KC_VIRTUALKEY) text += " " + (key != virtualKeys.end() ? key->second : std::to_string(vk));
    text += flags & KC_KEYUP ? " up" : " down";
  } else if (msg == WM_CONTROL) {
    // Both facts come packed in mp1: the control's id in the low half, the notification code in
    // the high half. A change in kSpinA reads "WM_CONTROL 12 SPBN_CHANGE".
    const auto id = static_cast<USHORT>(SHORT1FROMMP(mp1));
    const auto code = static_cast<USHORT>(SHORT2FROMMP(mp1));
    std::string codeName;
    // Notification codes have a meaning only for their kind of control, so LN_SELECT is named only
    // when it comes from kList. From another id the same number goes on to the spin button table,
    // or is printed as digits.
    if (id == kList && code == LN_SELECT) {
      codeName = "LN_SELECT";
    } else if (codes.count(code)) {
      codeName = codes.at(code);
    } else {
      codeName = std::to_string(code);
    }
    text += " " + std::to_string(id) + " " + codeName;
  }
  return text;
}

std::vector<std::string>& trace() {
  static std::vector<std::string> messages;
  return messages;
}

MRESULT recordingDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Recorded before the default handling, so that messages sent from within WinDefDlgProc appear
  // after the one that caused them.
  trace().push_back(describe(msg, mp1, mp2));
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

void WindowTest::SetUp() {
  hab_ = WinInitialize(0);
  // A failed ASSERT leaves SetUp at once; googletest then skips the test body but still runs
  // TearDown.
  ASSERT_NE(hab_, NULLHANDLE);
  hmq_ = WinCreateMsgQueue(hab_, 0);
  ASSERT_NE(hmq_, NULLHANDLE);
  registerTestTemplates();
  trace().clear();
}

void WindowTest::TearDown() {
  // Destroys every window of the thread and answers pending sends with 0.
  WinDestroyMsgQueue(hmq_);
  // Last, because the queue was created from this anchor block.
  WinTerminate(hab_);
}

void WindowTest::pump() {
  // Qt events can post messages and dispatched messages can cause Qt events, so the two are
  // handled in turn over several rounds.
  for (int round = 0; round < 5; ++round) {
    QCoreApplication::processEvents();
    QMSG qmsg{};
    while (WinPeekMsg(hab_, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(hab_, &qmsg);
  }
}

HWND WindowTest::openDialog() {
  HWND dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, recordingDialogProc, NULLHANDLE, kDialog, nullptr);
  EXPECT_NE(dialog, NULLHANDLE);
  QWidget* frame = widgetOf(dialog);
  frame->show();
  frame->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
  // Lets the messages caused by loading, showing and activating arrive before the trace is
  // cleared, so that a test sees only what it causes itself.
  pump();
  trace().clear();
  return dialog;
}

QWidget* WindowTest::widgetOf(HWND hwnd) const {
  auto record = pmwin::findWindow(hwnd);
  // Null when the window table has no record for the handle.
  return record ? record->widget.data() : nullptr;
}

}  // namespace testing_windows

// Fontconfig keeps a cache that it never frees, which LeakSanitizer reports
// once Qt has loaded fonts. It is the system library's, not ours; the
// sanitizer reads this list when it is linked in and ignores it otherwise.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
