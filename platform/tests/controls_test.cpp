// The list box, spin button and check box messages, carried out on their
// widgets.
#include <QFontInfo>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QSpinBox>
#include <cstring>
#include <functional>

#include "platform/tests/window_fixture.h"

namespace testing_windows {
namespace {

// Each test gets a newly loaded dialog, so its list starts empty. `insert` returns the index the
// item was given, and `text` reads into a zeroed buffer, so a query that writes nothing reads as
// an empty text. Both pack the index as a short.
class ListBoxTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    dialog_ = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, recordingDialogProc, NULLHANDLE, kDialog, nullptr);
  }
  MRESULT send(ULONG msg, MPARAM mp1, MPARAM mp2) { return WinSendDlgItemMsg(dialog_, kList, msg, mp1, mp2); }
  LONG insert(SHORT index, const char* text) { return LONGFROMMR(send(LM_INSERTITEM, MPFROMSHORT(index), MPFROMP(text))); }
  std::string text(SHORT index) {
    char buffer[256] = {};
    send(LM_QUERYITEMTEXT, MPFROM2SHORT(index, sizeof buffer), MPFROMP(buffer));
    return buffer;
  }
  HWND dialog_ = NULLHANDLE;
};

// Appending gives indexes 0 and 1. Inserting at 0 then moves both down, which leaves a, b, c at 0,
// 1, 2.
TEST_F(ListBoxTest, InsertReturnsIndexAndKeepsOrder) {
  EXPECT_EQ(insert(LIT_END, "b"), 0);
  EXPECT_EQ(insert(LIT_END, "c"), 1);
  EXPECT_EQ(insert(0, "a"), 0);
  EXPECT_EQ(LONGFROMMR(send(LM_QUERYITEMCOUNT, nullptr, nullptr)), 3);
  EXPECT_EQ(text(0), "a");
  EXPECT_EQ(text(1), "b");
  EXPECT_EQ(text(2), "c");
}

// With m and z in the list, a goes in front at 0. The list is then a, m, z, so n belongs between
// the last two, at 2.
TEST_F(ListBoxTest, SortedInsertFindsItsPlace) {
  insert(LIT_SORTASCENDING, "m");
  insert(LIT_SORTASCENDING, "z");
  EXPECT_EQ(insert(LIT_SORTASCENDING, "a"), 0);
  EXPECT_EQ(insert(LIT_SORTASCENDING, "n"), 2);
}

// The helper sends LIT_END as a short, the second insert as a whole long. Both must be read as the
// end of the list.
TEST_F(ListBoxTest, IndexesFromWholeLongsAndShortsAgree) {
  insert(LIT_END, "x");
  EXPECT_EQ(LONGFROMMR(send(LM_INSERTITEM, MPFROMLONG(LIT_END), MPFROMP("y"))), 1);
  EXPECT_EQ(text(1), "y");
}

// A handle stored in fewer bits than a pointer has could come back changed, so the address of a
// real object is set and compared.
TEST_F(ListBoxTest, ItemHandleHoldsAWholePointer) {
  insert(LIT_END, "a");
  static int target;
  EXPECT_TRUE(send(LM_SETITEMHANDLE, MPFROMSHORT(0), MPFROMP(&target)));
  EXPECT_EQ(PVOIDFROMMR(send(LM_QUERYITEMHANDLE, MPFROMSHORT(0), nullptr)), &target);
  // Handles move with their items.
  insert(0, "before");
  EXPECT_EQ(PVOIDFROMMR(send(LM_QUERYITEMHANDLE, MPFROMSHORT(1), nullptr)), &target);
  // An item whose handle was never set and an index past the end both answer null.
  EXPECT_EQ(send(LM_QUERYITEMHANDLE, MPFROMSHORT(0), nullptr), nullptr);
  EXPECT_EQ(send(LM_QUERYITEMHANDLE, MPFROMSHORT(7), nullptr), nullptr);
}

// LIT_FIRST searches from the top, while an item's index searches only the items after it. With
// item 1 selected, a query from 0 answers 1 and a query from 1 answers LIT_NONE, so a loop that
// passes back the last answer comes to an end.
TEST_F(ListBoxTest, SelectionIsQueriedFromFirstOrAfterAnIndex) {
  for (const char* item : {"a", "b", "c"}) insert(LIT_END, item);
  EXPECT_EQ(SHORT1FROMMR(send(LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)), LIT_NONE);
  EXPECT_TRUE(send(LM_SELECTITEM, MPFROMSHORT(1), MPFROMLONG(TRUE)));
  EXPECT_EQ(SHORT1FROMMR(send(LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)), 1);
  EXPECT_EQ(SHORT1FROMMR(send(LM_QUERYSELECTION, MPFROMSHORT(0), nullptr)), 1);
  EXPECT_EQ(SHORT1FROMMR(send(LM_QUERYSELECTION, MPFROMSHORT(1), nullptr)), LIT_NONE);
  EXPECT_TRUE(send(LM_SELECTITEM, MPFROMSHORT(1), MPFROMLONG(FALSE)));
  EXPECT_EQ(SHORT1FROMMR(send(LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)), LIT_NONE);
  EXPECT_FALSE(send(LM_SELECTITEM, MPFROMSHORT(9), MPFROMLONG(TRUE)));
}

// A delete answers the number of items left, here 3 - 1 = 2, and an index past the end answers
// LIT_ERROR.
TEST_F(ListBoxTest, DeleteRemovesOneItemAndDeleteAllEmpties) {
  for (const char* item : {"a", "b", "c"}) insert(LIT_END, item);
  EXPECT_EQ(LONGFROMMR(send(LM_DELETEITEM, MPFROMSHORT(1), nullptr)), 2);
  EXPECT_EQ(text(1), "c");
  EXPECT_EQ(SHORT1FROMMR(send(LM_DELETEITEM, MPFROMSHORT(5), nullptr)), LIT_ERROR);
  EXPECT_TRUE(send(LM_DELETEALL, nullptr, nullptr));
  EXPECT_EQ(LONGFROMMR(send(LM_QUERYITEMCOUNT, nullptr, nullptr)), 0);
}

// Once b is deleted, c takes over index 1. The selection must not pass to c just because it now
// has the selected index.
TEST_F(ListBoxTest, DeletingTheSelectedItemLeavesNoSelection) {
  for (const char* item : {"a", "b", "c"}) insert(LIT_END, item);
  send(LM_SELECTITEM, MPFROMSHORT(1), MPFROMLONG(TRUE));
  send(LM_DELETEITEM, MPFROMSHORT(1), nullptr);
  EXPECT_EQ(LONGFROMMR(send(LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)), LIT_NONE);
  // Deleting another item keeps the selection on its item.
  send(LM_SELECTITEM, MPFROMSHORT(1), MPFROMLONG(TRUE));
  send(LM_DELETEITEM, MPFROMSHORT(0), nullptr);
  // The list was a, c with c selected at 1. Deleting a moves c to 0, and the selection has to
  // follow it there.
  EXPECT_EQ(LONGFROMMR(send(LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)), 0);
  EXPECT_EQ(text(0), "c");
}

TEST_F(ListBoxTest, IndexesBeyondSixteenBitsReachTheirItems) {
  // Indexes that a signed 16-bit value cannot hold (32768 and up) and those
  // an unsigned one cannot (65536 and up) address their own items.
  constexpr LONG kItems = 70000;
  // The messages go straight to the list's window here, because the fixture's `insert` and `text`
  // pack indexes as shorts.
  const HWND list = WinWindowFromID(dialog_, kList);
  // Appending in order puts "item i" at index i, so a text read back tells which item was really
  // reached.
  for (LONG i = 0; i < kItems; ++i) {
    const std::string item = "item " + std::to_string(i);
    WinSendMsg(list, LM_INSERTITEM, MPFROMLONG(LIT_END), MPFROMP(item.c_str()));
  }
  static int handles[3];
  const LONG indexes[3] = {40000, 65535, 66000};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(indexes[i]);
    EXPECT_TRUE(WinSendMsg(list, LM_SETITEMHANDLE, MPFROMLONG(indexes[i]), MPFROMP(&handles[i])));
    EXPECT_EQ(PVOIDFROMMR(WinSendMsg(list, LM_QUERYITEMHANDLE, MPFROMLONG(indexes[i]), nullptr)), &handles[i]);
    char buffer[32] = {};
    // MPFROM2SHORT has only 16 bits for the index and could not carry 66000, so the index and size
    // are packed by MPFROMITEMANDSIZE.
    WinSendMsg(list, LM_QUERYITEMTEXT, MPFROMITEMANDSIZE(indexes[i], sizeof buffer), MPFROMP(buffer));
    EXPECT_EQ(std::string(buffer), "item " + std::to_string(indexes[i]));
    EXPECT_TRUE(WinSendMsg(list, LM_SELECTITEM, MPFROMLONG(indexes[i]), MPFROMLONG(TRUE)));
    // The indexes rise from one round to the next. If the earlier item stayed selected, the search
    // from the top would find it first, so this also checks that a new selection replaces the old
    // one.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), nullptr)), indexes[i]);
  }
  // The answer, 69999, does not fit in 16 bits either, so it is read as a whole long.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(list, LM_DELETEITEM, MPFROMLONG(66000), nullptr)), kItems - 1);
}

// One buffer size and what the text query must do with it. `length` counts the characters copied
// without the terminating null: size 6 leaves room for the five characters "( +00".
struct TextCutCase {
  const char* name;
  USHORT bufferSize;
  const char* expected;  // null: buffer left untouched
  LONG length;
};

// ListBoxTest is already a gtest Test, so only the parameter interface is added. TestWithParam
// would bring in a second Test base.
class ListTextCutTest : public ListBoxTest, public ::testing::WithParamInterface<TextCutCase> {};

TEST_P(ListTextCutTest, TextIsCutAtBufferSizeAndTerminated) {
  insert(LIT_END, "( +0000, +0000 )");
  char buffer[32];
  // The filling makes every write visible. The array is larger than the largest size in the table,
  // 30, so the byte just after the stated size can still be read and compared.
  std::memset(buffer, '#', sizeof buffer);
  const LONG length = LONGFROMMR(send(LM_QUERYITEMTEXT, MPFROM2SHORT(0, GetParam().bufferSize), MPFROMP(buffer)));
  EXPECT_EQ(length, GetParam().length);
  if (GetParam().expected) {
    EXPECT_STREQ(buffer, GetParam().expected);
    EXPECT_EQ(buffer[GetParam().bufferSize], '#');  // nothing written past the buffer
  } else {
    EXPECT_EQ(buffer[0], '#');
  }
}

// The item's text is 16 characters long, so 17 is the smallest size that holds it with its
// terminator. Size 16 loses the closing parenthesis and answers 15.
const TextCutCase kTextCuts[] = {
    {"ZeroSizeWritesNothing", 0, nullptr, 0},
    {"SizeOneGivesEmptyText", 1, "", 0},
    {"ShortBufferCuts", 6, "( +00", 5},
    {"OneShortOfTerminatorCuts", 16, "( +0000, +0000 ", 15},
    {"ExactSizeFits", 17, "( +0000, +0000 )", 16},
    {"LargerBufferFits", 30, "( +0000, +0000 )", 16},
};

INSTANTIATE_TEST_SUITE_P(Sizes, ListTextCutTest, ::testing::ValuesIn(kTextCuts),
                         [](const auto& info) { return std::string(info.param.name); });

// The list's texts are columns of signed numbers: they line up only when
// every character the font draws them with advances the same distance,
// whatever face the machine's fontconfig maps "Monospace" to.
TEST_F(ListBoxTest, FontNameSizeGivesAFontOfThatSizeWhoseCharactersAllAdvanceAlike) {
  auto record = pmwin::findWindow(WinWindowFromID(dialog_, kList));
  const QFont font = record->widget->font();
  EXPECT_EQ(font.pointSize(), 10);
  const QFontMetrics metrics(font);
  const int advance = metrics.horizontalAdvance(QLatin1Char('0'));
  // Without this check, a font that reports a width of 0 for every character would pass the
  // comparisons below.
  EXPECT_GT(advance, 0);
  for (char c = ' '; c <= '~'; ++c) {
    EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char(c)), advance) << "character '" << c << "' in "
                                                                   << QFontInfo(font).family().toStdString();
  }
  // Two texts of equal length whose characters differ everywhere end at the
  // same pixel, as two rows of the list must.
  EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("( +0000, -1111, +0999 ) - ( -0001, +1000, +0000 )")),
            metrics.horizontalAdvance(QStringLiteral("( -9999, +8888, -7777 ) - ( +1234, -5678, +9012 )")));
}

// Holds the spin button both as a target for messages and as its Qt widget, so a test can send a
// message and look at the widget, or type into the widget and ask by message. The cast in SetUp is
// unchecked: kSpinA must be a control shown by a QSpinBox.
class SpinButtonTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    dialog_ = openDialog();
    spin_ = static_cast<QSpinBox*>(widgetOf(control(dialog_, kSpinA)));
  }
  MRESULT send(ULONG msg, MPARAM mp1, MPARAM mp2) { return WinSendDlgItemMsg(dialog_, kSpinA, msg, mp1, mp2); }
  LONG query(USHORT mode, BOOL* valid = nullptr) {
    // This start value lies outside the limits the tests set, so a query that writes nothing
    // cannot pass for a real answer.
    LONG value = -12345;
    BOOL ok = send(SPBM_QUERYVALUE, MPFROMP(&value), MPFROM2SHORT(0, static_cast<SHORT>(mode))) != nullptr;
    if (valid) *valid = ok;
    return value;
  }
  HWND dialog_ = NULLHANDLE;
  QSpinBox* spin_ = nullptr;
};

// The upper limit travels in mp1 and the lower in mp2, and a negative limit must keep its sign.
TEST_F(SpinButtonTest, LimitsComeUpperFirst) {
  EXPECT_TRUE(send(SPBM_SETLIMITS, MPFROMLONG(1000), MPFROMLONG(-999)));
  EXPECT_EQ(spin_->minimum(), -999);
  EXPECT_EQ(spin_->maximum(), 1000);
}

// 400 is above the limit of 359. The message answers false, yet the value does not stay at 90: it
// becomes 359.
TEST_F(SpinButtonTest, ValueOutsideLimitsIsRefusedAndClamped) {
  send(SPBM_SETLIMITS, MPFROMLONG(359), MPFROMLONG(0));
  EXPECT_TRUE(send(SPBM_SETCURRENTVALUE, MPFROMLONG(90), nullptr));
  EXPECT_EQ(query(SPBQ_ALWAYSUPDATE), 90);
  EXPECT_FALSE(send(SPBM_SETCURRENTVALUE, MPFROMLONG(400), nullptr));
  EXPECT_EQ(query(SPBQ_ALWAYSUPDATE), 359);
}

TEST_F(SpinButtonTest, QueryWithAlwaysUpdateTakesTypedText) {
  send(SPBM_SETLIMITS, MPFROMLONG(1000), MPFROMLONG(-999));
  WinSetFocus(HWND_DESKTOP, control(dialog_, kSpinA));
  pump();
  spin_->selectAll();
  QTest::keyClicks(spin_, "-12");
  // Even the query that does not update must answer the typed text. After the updating one, the
  // widget's own value must agree as well.
  EXPECT_EQ(query(SPBQ_DONOTUPDATE), -12);
  EXPECT_EQ(query(SPBQ_ALWAYSUPDATE), -12);
  EXPECT_EQ(spin_->value(), -12);
}

// The limit counts characters, so only 123 is left of 12345. The upper limit of 100000 is wide
// enough that the range cannot be what stops the typing.
TEST_F(SpinButtonTest, TextLimitStopsTyping) {
  send(SPBM_SETLIMITS, MPFROMLONG(100000), MPFROMLONG(0));
  send(SPBM_SETTEXTLIMIT, MPFROMSHORT(3), nullptr);
  WinSetFocus(HWND_DESKTOP, control(dialog_, kSpinA));
  pump();
  // With the old text selected, the first key replaces it, so it takes up none of the three
  // characters.
  spin_->selectAll();
  QTest::keyClicks(spin_, "12345");
  EXPECT_EQ(query(SPBQ_ALWAYSUPDATE), 123);
}

// Whatever brings the focus in, or sets the value under it, leaves the whole
// text selected, so that typing replaces the value.
TEST_F(SpinButtonTest, WholeTextIsSelectedWhenTheFocusComesIn) {
  // QSpinBox does not offer its line edit publicly, so it is looked up as a child widget.
  auto* edit = spin_->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  struct Row {
    const char* name;
    std::function<void()> arrive;
  };
  const HWND spin = control(dialog_, kSpinA);
  const Row rows[] = {
      {"Program", [&] { WinSetFocus(HWND_DESKTOP, spin); }},
      {"Click", [&] { QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(2, 2)); }},
      {"ValueSetUnderTheFocus",
       [&] {
         WinSetFocus(HWND_DESKTOP, spin);
         pump();
         // Undoes the selection made when the focus came in, so that only setting the value can
         // bring it back.
         edit->deselect();
         send(SPBM_SETCURRENTVALUE, MPFROMLONG(-77), nullptr);
       }},
  };
  send(SPBM_SETLIMITS, MPFROMLONG(1000), MPFROMLONG(-999));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The focus is moved to the list and the value reset before each row, so every arrival comes
    // from outside the spin button and nothing is left over from the row before.
    WinSetFocus(HWND_DESKTOP, control(dialog_, kList));
    send(SPBM_SETCURRENTVALUE, MPFROMLONG(100), nullptr);
    pump();
    row.arrive();
    pump();
    ASSERT_TRUE(spin_->hasFocus());
    EXPECT_EQ(edit->selectedText(), spin_->text());
    // The keys must replace the whole text. Digits left from 100 or -77 would make the answer
    // something other than -50.
    QTest::keyClicks(spin_, "-50");
    EXPECT_EQ(query(SPBQ_DONOTUPDATE), -50);
  }
}

// Focus that comes back when the window is active again finds the text as
// it was left, the cursor where it was: typing goes on.
TEST_F(SpinButtonTest, FocusComingBackToTheWindowKeepsTheCursor) {
  send(SPBM_SETLIMITS, MPFROMLONG(1000), MPFROMLONG(-999));
  WinSetFocus(HWND_DESKTOP, control(dialog_, kSpinA));
  pump();
  QTest::keyClicks(spin_, "12");
  QWidget other;
  other.show();
  // Activating another window takes the focus away without moving it to another control of the
  // dialog, which is the case this test is about.
  QApplication::setActiveWindow(&other);
  pump();
  ASSERT_FALSE(spin_->hasFocus());
  QApplication::setActiveWindow(spin_->window());
  pump();
  ASSERT_TRUE(spin_->hasFocus());
  // If coming back selected the whole text again, the 3 would replace the 12 and the query would
  // answer 3.
  QTest::keyClicks(spin_, "3");
  EXPECT_EQ(query(SPBQ_DONOTUPDATE), 123);
}

// Enter takes the typed text as the value and says so as a spin's end does;
// the dialog then gets the key as its OK command, as before.
TEST_F(SpinButtonTest, EnterTakesTheTypedValueAndNotifiesBeforeTheDialogSeesIt) {
  send(SPBM_SETLIMITS, MPFROMLONG(1000), MPFROMLONG(-999));
  WinSetFocus(HWND_DESKTOP, control(dialog_, kSpinA));
  pump();
  QTest::keyClicks(spin_, "-12");
  pump();
  // Cleared only after the pending events have run, so that messages caused by the focus and the
  // typing do not mix with those of the Enter key.
  trace().clear();
  QTest::keyClick(spin_, Qt::Key_Return);
  pump();
  // What the dialog procedure saw up to the command (the dialog's default
  // procedure then ends the dialog, and the spin button loses the focus).
  std::vector<std::string> seen;
  for (const std::string& line : trace()) {
    // rfind with position 0 can match only at the start of the line, so this is a test for a
    // prefix.
    if (line.rfind("WM_CONTROL", 0) != 0 && line.rfind("WM_COMMAND", 0) != 0) continue;
    seen.push_back(line);
    if (line.rfind("WM_COMMAND", 0) == 0) break;
  }
  // Comparing the whole list checks the order and also that nothing is notified twice before the
  // command. The notification comes first, so the dialog procedure hears of the new value before
  // it handles OK.
  EXPECT_EQ(seen, (std::vector<std::string>{"WM_CONTROL 12 SPBN_ENDSPIN", "WM_COMMAND 1 from other"}));
  EXPECT_EQ(spin_->value(), -12);
}

// Having nowhere to store the value is no error: the query still answers true.
TEST_F(SpinButtonTest, NullValuePointerIsAllowed) {
  EXPECT_TRUE(send(SPBM_QUERYVALUE, nullptr, MPFROM2SHORT(0, SPBQ_ALWAYSUPDATE)));
}


// A check box keeps its state for the program to ask; clicks change it and
// send nothing to the dialog.
TEST_F(WindowTest, CheckBoxIsSetQueriedAndClicked) {
  const HWND dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, recordingDialogProc, NULLHANDLE, kCheckDialog, nullptr);
  ASSERT_NE(dialog, NULLHANDLE);
  pump();
  // Drops what loading the dialog recorded, so the check at the end covers only the messages and
  // clicks below.
  trace().clear();
  auto checked = [&] { return LONGFROMMR(WinSendDlgItemMsg(dialog, kCheckBox, BM_QUERYCHECK, nullptr, nullptr)); };
  auto* box = qobject_cast<QCheckBox*>(widgetOf(control(dialog, kCheckBox)));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(checked(), 0);
  // BM_SETCHECK answers the state from before the call: 0 the first time, and 1 when the box is
  // set again.
  EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(dialog, kCheckBox, BM_SETCHECK, MPFROMSHORT(1), nullptr)), 0) << "was clear";
  EXPECT_EQ(checked(), 1);
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(dialog, kCheckBox, BM_SETCHECK, MPFROMSHORT(1), nullptr)), 1) << "was set";
  // A QCheckBox reacts only where its indicator and label are, so the click goes near the left
  // edge at half height. The centre of a wide box may be empty.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
  pump();
  EXPECT_EQ(checked(), 0);
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
  pump();
  EXPECT_EQ(checked(), 1);
  EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(dialog, kCheckBox, BM_SETCHECK, MPFROMSHORT(0), nullptr)), 1);
  EXPECT_EQ(checked(), 0);
  EXPECT_EQ(trace(), std::vector<std::string>{}) << "a check box tells the dialog nothing";
  WinDestroyWindow(dialog);
}

}  // namespace
}  // namespace testing_windows
