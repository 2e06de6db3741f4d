// For each user action on a dialog, the exact messages its dialog procedure
// receives, in order.
#include <QAbstractSpinBox>
#include <QPushButton>
#include <functional>

#include "platform/testing/windows.h"
#include "platform/tests/window_fixture.h"

namespace testing_windows {
namespace {

// Runs a table of dialog actions through one parameterized body, which compares the complete list
// of recorded messages, so a missing, an extra or a reordered message fails the row. The body
// opens the dialog, fills the list, empties the trace, runs the action and pumps before it
// compares. Actions that need the focus somewhere move it first and empty the trace once more,
// which leaves only the messages of the step under test. Loading has a test of its own, because
// there the trace must not be emptied after the dialog is created.
struct SequenceCase {
  const char* name;
  std::function<void(HWND dialog, WindowTest& test)> action;
  std::vector<std::string> expected;
};

// The free function focus and the lambdas in the table are not members of the fixture, so the
// helpers they call are made public here.
class MessageSequenceTest : public WindowTest, public ::testing::WithParamInterface<SequenceCase> {
 public:
  using WindowTest::control;
  using WindowTest::pump;
  using WindowTest::widgetOf;
};

// Focuses `hwnd` through the layer and lets the focus events arrive.
void focus(MessageSequenceTest& test, HWND hwnd) {
  WinSetFocus(HWND_DESKTOP, hwnd);
  test.pump();
}

TEST_P(MessageSequenceTest, DialogProcedureReceives) {
  HWND dialog = openDialog();
  // Items for the list rows; inserting is not notified.
  for (const char* text : {"first", "second", "third"}) {
    // LIT_END appends, so "first" is item 0, "second" item 1 and "third" item 2; the actions below
    // rely on these indexes.
    WinSendDlgItemMsg(dialog, kList, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(text));
  }
  // Drains what opening the dialog left in the queue; otherwise it would arrive after the trace is
  // emptied and count as part of the action.
  pump();
  trace().clear();
  GetParam().action(dialog, *this);
  // Messages that the action only queued arrive here, before the trace is read.
  pump();
  EXPECT_EQ(trace(), GetParam().expected);
}

const SequenceCase kSequences[] = {
    // The button takes the focus from the spin button before it reports
    // the click, so a value typed into the spin button is known first.
    {"ClickPushButton",
     [](HWND dialog, WindowTest& base) {
       // The cast is unchecked; it holds because the test body passes its own fixture, which is a
       // MessageSequenceTest.
       auto& test = static_cast<MessageSequenceTest&>(base);
       focus(test, test.control(dialog, kSpinA));
       trace().clear();
       QTest::mouseClick(test.widgetOf(test.control(dialog, kButton)), Qt::LeftButton);
     },
     {"WM_CONTROL 12 SPBN_KILLFOCUS", "WM_COMMAND 14 from pushbutton"}},
    {"TypeIntoSpinButtonAndLeaveIt",
     [](HWND dialog, WindowTest& base) {
       auto& test = static_cast<MessageSequenceTest&>(base);
       // The upper limit comes first: the range is 0 to 10, so the 7 typed below is accepted.
       WinSendDlgItemMsg(dialog, kSpinA, SPBM_SETLIMITS, MPFROMLONG(10), MPFROMLONG(0));
       focus(test, test.control(dialog, kSpinA));
       trace().clear();
       auto* spin = static_cast<QAbstractSpinBox*>(test.widgetOf(test.control(dialog, kSpinA)));
       // With the old text selected, the 7 replaces it. Typed next to an old digit it could make a
       // number such as 70, which is above the limit.
       spin->selectAll();
       QTest::keyClicks(spin, "7");
       // Leaving for the other spin button produces the SPBN_KILLFOCUS; the expected list has no
       // entry for the one that gains the focus.
       focus(test, test.control(dialog, kSpinB));
     },
     {"WM_CONTROL 12 SPBN_CHANGE", "WM_CONTROL 12 SPBN_KILLFOCUS"}},
    {"SpinWithArrowKey",
     [](HWND dialog, WindowTest& base) {
       auto& test = static_cast<MessageSequenceTest&>(base);
       // The arrow key needs room above the current value, or there would be no change to report.
       WinSendDlgItemMsg(dialog, kSpinA, SPBM_SETLIMITS, MPFROMLONG(10), MPFROMLONG(0));
       focus(test, test.control(dialog, kSpinA));
       trace().clear();
       QTest::keyClick(test.widgetOf(test.control(dialog, kSpinA)), Qt::Key_Up);
     },
     {"WM_CONTROL 12 SPBN_CHANGE", "WM_CONTROL 12 SPBN_ENDSPIN"}},
    {"SetSpinButtonByMessages",
     [](HWND dialog, WindowTest&) {
       WinSendDlgItemMsg(dialog, kSpinA, SPBM_SETLIMITS, MPFROMLONG(359), MPFROMLONG(0));
       // 90 lies inside 0 to 359, so the value is taken, yet the program's own change is not
       // reported back to it: the expected list is empty.
       WinSendDlgItemMsg(dialog, kSpinA, SPBM_SETCURRENTVALUE, MPFROMLONG(90), nullptr);
     },
     {}},
    {"ClickListItem",
     [](HWND dialog, WindowTest& base) {
       auto& test = static_cast<MessageSequenceTest&>(base);
       focus(test, test.control(dialog, kList));
       trace().clear();
       const pmtest::ListRow row = pmtest::listItemRow(test.control(dialog, kList), 1);
       // A failed ASSERT leaves only this lambda; the test body goes on and compares the trace as
       // well.
       ASSERT_NE(row.widget, nullptr) << "item 1 is not on screen";
       QTest::mouseClick(row.widget, Qt::LeftButton, {}, row.rect.center());
     },
     {"WM_CONTROL 13 LN_SELECT"}},
    {"SelectListItemByMessage",
     [](HWND dialog, WindowTest&) {
       // Unlike a spin button's value, a selection made by message is notified just as a click is.
       WinSendDlgItemMsg(dialog, kList, LM_SELECTITEM, MPFROMSHORT(2), MPFROMLONG(TRUE));
     },
     {"WM_CONTROL 13 LN_SELECT"}},
    {"DeleteAndInsertItemsAreNotNotified",
     [](HWND dialog, WindowTest&) {
       // Item 0 is selected first so that the deletion hits the selected item; its LN_SELECT is
       // then cleared away.
       WinSendDlgItemMsg(dialog, kList, LM_SELECTITEM, MPFROMSHORT(0), MPFROMLONG(TRUE));
       trace().clear();
       WinSendDlgItemMsg(dialog, kList, LM_DELETEITEM, MPFROMSHORT(0), nullptr);
       WinSendDlgItemMsg(dialog, kList, LM_INSERTITEM, MPFROMSHORT(0), MPFROMP("new"));
       WinSendDlgItemMsg(dialog, kList, LM_DELETEALL, nullptr, nullptr);
     },
     {}},
    {"CloseFrame",
     [](HWND dialog, WindowTest& base) {
       auto& test = static_cast<MessageSequenceTest&>(base);
       focus(test, test.control(dialog, kList));
       trace().clear();
       test.widgetOf(dialog)->close();
     },
     {"WM_CLOSE", "WM_COMMAND 2 from other"}},
    {"EnterKey",
     [](HWND dialog, WindowTest& base) {
       auto& test = static_cast<MessageSequenceTest&>(base);
       focus(test, test.control(dialog, kList));
       trace().clear();
       QTest::keyClick(test.widgetOf(test.control(dialog, kList)), Qt::Key_Return);
     },
     // The list has no use for Enter: its owner is offered the key first.
     {"WM_CHAR VK_NEWLINE down", "WM_COMMAND 1 from other"}},
    {"DeleteKeyInList",
     [](HWND dialog, WindowTest& base) {
       auto& test = static_cast<MessageSequenceTest&>(base);
       focus(test, test.control(dialog, kList));
       trace().clear();
       // The owner is offered this key as it is offered Enter, but no command follows.
       QTest::keyClick(test.widgetOf(test.control(dialog, kList)), Qt::Key_Delete);
     },
     {"WM_CHAR VK_DELETE down"}},
    {"LetterInListSelectsByTextAndStaysInTheList",
     [](HWND dialog, WindowTest& base) {
       auto& test = static_cast<MessageSequenceTest&>(base);
       focus(test, test.control(dialog, kList));
       trace().clear();
       // S finds "second", the one item that begins with it. No WM_CHAR is expected, since the
       // list used the key itself.
       QTest::keyClick(test.widgetOf(test.control(dialog, kList)), Qt::Key_S);
     },
     {"WM_CONTROL 13 LN_SELECT"}},
    {"EscapeKey",
     [](HWND dialog, WindowTest& base) {
       auto& test = static_cast<MessageSequenceTest&>(base);
       focus(test, test.control(dialog, kSpinB));
       trace().clear();
       QTest::keyClick(test.widgetOf(test.control(dialog, kSpinB)), Qt::Key_Escape);
     },
     // Cancel hides the dialog, which takes the focus away.
     {"WM_COMMAND 2 from other", "WM_CONTROL 15 SPBN_KILLFOCUS"}},
    {"SetIcon",
     [](HWND dialog, WindowTest&) {
       HPOINTER icon = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, kIcon);
       WinSendMsg(dialog, WM_SETICON, MPFROMHWND(icon), nullptr);
       // The icon is destroyed only after WinSendMsg has returned, so it exists while the dialog
       // handles the message.
       WinDestroyPointer(icon);
     },
     {"WM_SETICON"}},
    {"DestroyDialog", [](HWND dialog, WindowTest&) { WinDestroyWindow(dialog); }, {"WM_DESTROY"}},
};

INSTANTIATE_TEST_SUITE_P(Actions, MessageSequenceTest, ::testing::ValuesIn(kSequences),
                         [](const auto& info) { return std::string(info.param.name); });

// Loading is traced from the start, before the dialog exists for the test.
TEST_F(WindowTest, LoadingDialogSendsInitDialogOnly) {
  HWND dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, recordingDialogProc, NULLHANDLE, kDialog, nullptr);
  ASSERT_NE(dialog, NULLHANDLE);
  pump();
  EXPECT_EQ(trace(), std::vector<std::string>{"WM_INITDLG"});
}

}  // namespace
}  // namespace testing_windows
