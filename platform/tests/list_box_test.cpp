// The list box with many items, through its messages and on screen: items,
// handles and the selection survive changes anywhere in a list of a million
// items, the selection follows its item without LN_SELECT, and the rows on
// screen are the items at the scroll position.
#include <QImage>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "platform/testing/windows.h"
#include "platform/tests/window_fixture.h"

namespace testing_windows {
namespace {

// The editor's line text, with coordinates that differ from item to item.
std::string lineText(LONG item) {
  const int n = item;
  char text[64];
  std::snprintf(text, sizeof text, "( %+4.4d, %+4.4d, %+4.4d ) - ( %+4.4d, %+4.4d, %+4.4d )", n % 1999 - 999,
                n / 1999 % 1999 - 999, (n * 7) % 1999 - 999, (n * 13) % 1000, -(n % 999), n % 2 ? 1000 : -999);
  return text;
}

// Handles as the editor's are: records allocated one after another. The
// list never follows them, so these need no memory behind them.
void* handleOf(LONG n) { return reinterpret_cast<void*>(0x7f0000001000u + 32u * static_cast<std::uintptr_t>(n)); }

class ShownListTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    dialog_ = openDialog();
    list_ = control(dialog_, kList);
  }
  MRESULT send(ULONG msg, MPARAM mp1, MPARAM mp2) { return WinSendMsg(list_, msg, mp1, mp2); }
  LONG count() { return LONGFROMMR(send(LM_QUERYITEMCOUNT, nullptr, nullptr)); }
  LONG selection() { return LONGFROMMR(send(LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), nullptr)); }
  std::string text(LONG index) {
    char buffer[256] = {};
    send(LM_QUERYITEMTEXT, MPFROMITEMANDSIZE(index, sizeof buffer), MPFROMP(buffer));
    return buffer;
  }
  void* handle(LONG index) { return PVOIDFROMMR(send(LM_QUERYITEMHANDLE, MPFROMLONG(index), nullptr)); }
  // Items 0 to n - 1 with their texts and handles, filled from the end as
  // the editor fills its list.
  void fill(LONG n) {
    for (LONG i = 0; i < n; ++i) {
      const LONG index = LONGFROMMR(send(LM_INSERTITEM, MPFROMLONG(LIT_END), MPFROMP(lineText(i).c_str())));
      send(LM_SETITEMHANDLE, MPFROMLONG(index), handleOf(i));
    }
  }
  void insertAt(LONG index, LONG n) {
    send(LM_INSERTITEM, MPFROMLONG(index), MPFROMP(lineText(n).c_str()));
    send(LM_SETITEMHANDLE, MPFROMLONG(index), handleOf(n));
  }
  bool selectNotified() {
    for (const std::string& line : trace()) {
      if (line == "WM_CONTROL 13 LN_SELECT") return true;
    }
    return false;
  }
  HWND dialog_ = NULLHANDLE;
  HWND list_ = NULLHANDLE;
};

// The change the issue asks for: inserts and deletes at the top, in the
// middle and at the end of a million items; every item keeps its text and
// handle and the selected item stays selected, without a notification.
TEST_F(ShownListTest, MillionItemsKeepTextsHandlesAndSelectionThroughChangesAtTopMiddleAndEnd) {
  constexpr LONG kItems = 1000000;
  fill(kItems);
  ASSERT_EQ(count(), kItems);
  ASSERT_TRUE(send(LM_SELECTITEM, MPFROMLONG(600000), MPFROMLONG(TRUE)));
  pump();
  trace().clear();

  // What the list must hold: the item number behind each index.
  std::vector<LONG> expected(kItems);
  for (LONG i = 0; i < kItems; ++i) expected[static_cast<std::size_t>(i)] = i;
  auto insert = [&](LONG index, LONG n) {
    insertAt(index, n);
    expected.insert(expected.begin() + index, n);
  };
  auto remove = [&](LONG index) {
    EXPECT_EQ(LONGFROMMR(send(LM_DELETEITEM, MPFROMLONG(index), nullptr)), LONG(expected.size()) - 1);
    expected.erase(expected.begin() + index);
  };
  insert(0, kItems);
  insert(kItems / 2, kItems + 1);
  insert(LONG(expected.size()), kItems + 2);
  remove(1);                          // the first of the original items
  remove(LONG(expected.size()) / 2);  // one from the middle
  remove(LONG(expected.size()) - 2);  // the last original item
  pump();

  EXPECT_FALSE(selectNotified()) << "inserting and deleting is no choice of the user's";
  ASSERT_EQ(count(), LONG(expected.size()));
  const auto selected = std::find(expected.begin(), expected.end(), 600000) - expected.begin();
  EXPECT_EQ(selection(), selected);
  for (LONG i = 0; i < count(); ++i) {
    const LONG n = expected[static_cast<std::size_t>(i)];
    ASSERT_EQ(text(i), lineText(n)) << "item " << i;
    ASSERT_EQ(handle(i), handleOf(n)) << "item " << i;
  }
}

// The selection follows its item when items come and go before it, and
// goes with it; no change of the items is notified. The list has four
// blocks of items; the selected item and the change lie in the same block
// or in different ones.
struct SelectionCase {
  const char* name;
  LONG selected;
  bool insert;  // else delete
  LONG at;
  LONG expected;  // LIT_NONE: no selection
};

class SelectionFollowsItem : public ShownListTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(SelectionFollowsItem, WithoutNotification) {
  const SelectionCase& c = GetParam();
  fill(1000);
  send(LM_SELECTITEM, MPFROMLONG(c.selected), MPFROMLONG(TRUE));
  pump();
  trace().clear();
  if (c.insert) {
    insertAt(c.at, 5000);
  } else {
    send(LM_DELETEITEM, MPFROMLONG(c.at), nullptr);
  }
  pump();
  EXPECT_EQ(selection(), c.expected);
  EXPECT_FALSE(selectNotified());
  if (c.expected != LIT_NONE) {
    EXPECT_EQ(text(c.expected), lineText(c.selected));
  }
}

const SelectionCase kSelections[] = {
    {"InsertAtTopMovesALaterBlocksSelectionDown", 700, true, 0, 701},
    {"InsertAtTheSelectedIndexMovesItDown", 300, true, 300, 301},
    {"InsertJustAfterLeavesIt", 300, true, 301, 300},
    {"InsertAtTheEndLeavesIt", 999, true, 1000, 999},
    {"DeleteInAnEarlierBlockMovesItUp", 900, false, 3, 899},
    {"DeleteJustBeforeMovesItUp", 256, false, 255, 255},
    {"DeleteAfterLeavesIt", 10, false, 600, 10},
    {"DeleteTheSelectedLeavesNone", 512, false, 512, LIT_NONE},
    {"DeleteTheSelectedLastLeavesNone", 999, false, 999, LIT_NONE},
};

INSTANTIATE_TEST_SUITE_P(Changes, SelectionFollowsItem, ::testing::ValuesIn(kSelections),
                         [](const auto& info) { return std::string(info.param.name); });

// LM_INSERTMULTITEMS against the same texts sent one by one with
// LM_INSERTITEM, from the same list with the same selection and scroll
// position: the same texts, handles, selection and first row shown, and no
// LN_SELECT. Some texts are null (inserted as "") and some are not line
// texts.
struct MultiInsertCase {
  const char* name;
  LONG items;     // filled first
  LONG selected;  // LIT_NONE: no selection
  LONG index;     // lItemIndex
  LONG texts;
};

void PrintTo(const MultiInsertCase& c, std::ostream* out) { *out << c.name; }

class MultiInsert : public ShownListTest, public ::testing::WithParamInterface<MultiInsertCase> {
 protected:
  struct State {
    std::vector<std::string> texts;
    std::vector<void*> handles;
    LONG selection;
    LONG topRow;
    bool notified;
    bool operator==(const State&) const = default;
  };

  // The fill and selection of the case, ready for an insert.
  void prepare() {
    const MultiInsertCase& c = GetParam();
    send(LM_DELETEALL, nullptr, nullptr);
    fill(c.items);
    if (c.selected != LIT_NONE) send(LM_SELECTITEM, MPFROMLONG(c.selected), MPFROMLONG(TRUE));
    pump();
    trace().clear();
  }
  State state() {
    pump();
    State s{{}, {}, selection(), -1, selectNotified()};
    for (LONG i = 0; i < count(); ++i) {
      s.texts.push_back(text(i));
      s.handles.push_back(handle(i));
      if (s.topRow < 0 && pmtest::listItemRow(list_, i).widget) s.topRow = i;
    }
    return s;
  }
};

TEST_P(MultiInsert, EqualsInsertingOneByOne) {
  const MultiInsertCase& c = GetParam();
  std::vector<std::string> texts;
  std::vector<const char*> pointers;
  for (LONG i = 0; i < c.texts; ++i) texts.push_back(i % 11 == 5 ? "not a line" : lineText(5000 + 37 * i));
  for (LONG i = 0; i < c.texts; ++i)
    pointers.push_back(i % 7 == 3 ? nullptr : texts[static_cast<std::size_t>(i)].c_str());

  prepare();
  LBOXINFO info{c.index, static_cast<ULONG>(c.texts), 0, 0};
  EXPECT_EQ(LONGFROMMR(send(LM_INSERTMULTITEMS, MPFROMP(&info), MPFROMP(pointers.data()))), c.texts);
  const State bulk = state();

  prepare();
  for (LONG i = 0; i < c.texts; ++i)
    send(LM_INSERTITEM, MPFROMLONG(c.index >= 0 ? c.index + i : c.index),
         MPFROMP(pointers[static_cast<std::size_t>(i)]));
  const State single = state();

  ASSERT_EQ(bulk.texts.size(), static_cast<std::size_t>(c.items + c.texts));
  EXPECT_TRUE(bulk.texts == single.texts);
  EXPECT_TRUE(bulk.handles == single.handles);
  EXPECT_EQ(bulk.selection, single.selection);
  EXPECT_EQ(bulk.topRow, single.topRow);
  EXPECT_FALSE(bulk.notified) << "inserting is no choice of the user's";
  EXPECT_FALSE(single.notified);
}

const MultiInsertCase kMultiInserts[] = {
    {"AtTheTopBeforeTheSelection", 1000, 500, 0, 300},
    {"InTheMiddleBeforeTheSelection", 1000, 700, 500, 300},
    {"AtTheSelection", 1000, 500, 500, 5},
    {"JustAfterTheSelection", 1000, 500, 501, 40},
    {"AfterTheSelection", 1000, 100, 600, 300},
    {"AtTheEndByIndex", 1000, 999, 1000, 600},
    {"BeyondTheEnd", 100, 50, 5000, 600},
    {"AtLitEndAcrossChunks", 1000, LIT_NONE, LIT_END, 9000},
    {"IntoAnEmptyList", 0, LIT_NONE, LIT_END, 700},
    {"AtTheTopOfAnEmptyList", 0, LIT_NONE, 0, 300},
    {"SortedAscending", 300, 150, LIT_SORTASCENDING, 200},
    {"SortedDescending", 300, 20, LIT_SORTDESCENDING, 200},
    {"OneText", 10, 9, 9, 1},
};

INSTANTIATE_TEST_SUITE_P(Places, MultiInsert, ::testing::ValuesIn(kMultiInserts),
                         [](const auto& info) { return std::string(info.param.name); });

// Bad parameters insert nothing and answer 0; the list stays as it was.
TEST_F(ShownListTest, MultiInsertWithBadParametersInsertsNothing) {
  fill(10);
  const char* texts[] = {"a 1", "b 2"};
  LBOXINFO good{LIT_END, 2, 0, 0};
  LBOXINFO none{LIT_END, 0, 0, 0};
  LBOXINFO badIndex{-4, 2, 0, 0};
  LBOXINFO veryBadIndex{-100000, 2, 0, 0};
  const struct {
    const char* name;
    LBOXINFO* info;
    const char* const* texts;
  } cases[] = {{"no record", nullptr, texts},
               {"no texts", &good, nullptr},
               {"no items", &none, texts},
               {"index -4", &badIndex, texts},
               {"index -100000", &veryBadIndex, texts}};
  for (const auto& bad : cases) {
    SCOPED_TRACE(bad.name);
    EXPECT_EQ(LONGFROMMR(send(LM_INSERTMULTITEMS, MPFROMP(bad.info), MPFROMP(bad.texts))), 0);
    EXPECT_EQ(count(), 10);
  }
  for (LONG i = 0; i < 10; ++i) ASSERT_EQ(text(i), lineText(i));
}

// Keys move the selection as in any list, and each move is the user's
// choice: LN_SELECT.
struct KeyCase {
  const char* name;
  LONG selected;  // LIT_NONE: none before the key
  Qt::Key key;
  LONG expected;
};

class SelectionKeys : public ShownListTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SelectionKeys, MoveTheSelectionAndNotify) {
  const KeyCase& c = GetParam();
  fill(1000);
  if (c.selected != LIT_NONE) send(LM_SELECTITEM, MPFROMLONG(c.selected), MPFROMLONG(TRUE));
  WinSetFocus(HWND_DESKTOP, list_);
  pump();
  trace().clear();
  QTest::keyClick(pmtest::widgetOf(list_), c.key);
  pump();
  EXPECT_EQ(selection(), c.expected);
  EXPECT_EQ(trace(), std::vector<std::string>{"WM_CONTROL 13 LN_SELECT"});
  EXPECT_NE(pmtest::listItemRow(list_, c.expected).widget, nullptr) << "the selected item is not on screen";
}

const KeyCase kKeys[] = {
    {"DownFromNoneSelectsTheFirst", LIT_NONE, Qt::Key_Down, 0},
    {"DownMovesOne", 255, Qt::Key_Down, 256},
    {"UpMovesOne", 256, Qt::Key_Up, 255},
    {"EndSelectsTheLast", 3, Qt::Key_End, 999},
    {"HomeSelectsTheFirst", 700, Qt::Key_Home, 0},
};

INSTANTIATE_TEST_SUITE_P(Keys, SelectionKeys, ::testing::ValuesIn(kKeys),
                         [](const auto& info) { return std::string(info.param.name); });

// The page keys move by the rows that fit the list, whatever the font.
TEST_F(ShownListTest, PageKeysMoveByTheRowsOnScreen) {
  fill(1000);
  LONG page = 0;
  while (pmtest::listItemRow(list_, page).widget) ++page;
  ASSERT_GT(page, 0);
  send(LM_SELECTITEM, MPFROMLONG(500), MPFROMLONG(TRUE));
  WinSetFocus(HWND_DESKTOP, list_);
  pump();
  QTest::keyClick(pmtest::widgetOf(list_), Qt::Key_PageDown);
  const LONG down = selection();
  QTest::keyClick(pmtest::widgetOf(list_), Qt::Key_PageUp);
  const LONG up = selection();
  // The last row may show only in part; a page is the rows shown whole.
  EXPECT_TRUE(down - 500 == page || down - 500 == page - 1) << down << " after a page of " << page;
  EXPECT_EQ(up, 500);
  QTest::keyClick(pmtest::widgetOf(list_), Qt::Key_PageUp);
  QTest::keyClick(pmtest::widgetOf(list_), Qt::Key_Home);
  QTest::keyClick(pmtest::widgetOf(list_), Qt::Key_PageUp);
  EXPECT_EQ(selection(), 0) << "no move beyond the first item";
}

// The rows on screen are the items from the scroll position: selecting an
// item scrolls it into view, a click selects the item under the mouse, the
// wheel scrolls by rows.
TEST_F(ShownListTest, SelectingScrollsAndAClickSelectsTheItemUnderTheMouse) {
  fill(1000);
  ASSERT_NE(pmtest::listItemRow(list_, 0).widget, nullptr);
  EXPECT_EQ(pmtest::listItemRow(list_, 700).widget, nullptr);
  send(LM_SELECTITEM, MPFROMLONG(700), MPFROMLONG(TRUE));
  pump();
  EXPECT_EQ(pmtest::listItemRow(list_, 0).widget, nullptr);
  const pmtest::ListRow row = pmtest::listItemRow(list_, 700);
  ASSERT_NE(row.widget, nullptr) << "the selected item was not scrolled into view";
  // The row above it, if it shows, is the item before it.
  const pmtest::ListRow above = pmtest::listItemRow(list_, 699);
  if (above.widget) {
    EXPECT_EQ(above.rect.bottom() + 1, row.rect.top());
  }

  WinSetFocus(HWND_DESKTOP, list_);
  pump();
  trace().clear();
  QTest::mouseClick(row.widget, Qt::LeftButton, {}, row.rect.center());
  pump();
  EXPECT_TRUE(trace().empty()) << "clicking the selected item changes nothing";
  const pmtest::ListRow other = above.widget ? above : pmtest::listItemRow(list_, 701);
  ASSERT_NE(other.widget, nullptr);
  QTest::mouseClick(other.widget, Qt::LeftButton, {}, other.rect.center());
  pump();
  EXPECT_EQ(selection(), above.widget ? 699 : 701);
  EXPECT_EQ(trace(), std::vector<std::string>{"WM_CONTROL 13 LN_SELECT"});

  // A notch of the wheel scrolls the desktop's wheel lines, at most the
  // rows shown whole, as scroll areas go.
  LONG top = 0;
  while (!pmtest::listItemRow(list_, top).widget) ++top;
  LONG whole = 0;
  for (pmtest::ListRow shown = pmtest::listItemRow(list_, top);
       shown.widget && shown.rect.bottom() < shown.widget->height();
       shown = pmtest::listItemRow(list_, top + ++whole)) {
  }
  const LONG rows = std::min<LONG>(QApplication::wheelScrollLines(), whole);
  ASSERT_GT(rows, 0);
  QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(row.widget, &wheel);
  pump();
  EXPECT_EQ(pmtest::listItemRow(list_, top + rows - 1).widget, nullptr);
  EXPECT_NE(pmtest::listItemRow(list_, top + rows).widget, nullptr);
}

// The pixels of a row are its item's: they change when the item at that
// index changes, the selected row takes the palette's highlight, and rows
// whose items did not change stay as they were.
TEST_F(ShownListTest, RowsShowTheirItemsAndTheSelection) {
  fill(10);
  pump();
  const pmtest::ListRow first = pmtest::listItemRow(list_, 0);
  const pmtest::ListRow second = pmtest::listItemRow(list_, 1);
  ASSERT_NE(first.widget, nullptr);
  ASSERT_NE(second.widget, nullptr);
  auto rowPixels = [&](const pmtest::ListRow& row) {
    return row.widget->grab(row.rect).toImage().convertToFormat(QImage::Format_RGB32);
  };
  const QImage firstBefore = rowPixels(first);
  const QImage secondBefore = rowPixels(second);

  // Item 0 becomes another text, different from its first characters on
  // (the list is narrow); item 1 stays what it was.
  send(LM_DELETEITEM, MPFROMLONG(0), nullptr);
  send(LM_INSERTITEM, MPFROMLONG(0), MPFROMP("( +0123, +0456, +0789 ) - ( +1000, +1000, +1000 )"));
  pump();
  EXPECT_NE(rowPixels(first), firstBefore) << "the row does not show its new text";
  EXPECT_EQ(rowPixels(second), secondBefore);

  // Same text again: the same pixels.
  send(LM_DELETEITEM, MPFROMLONG(0), nullptr);
  insertAt(0, 0);
  pump();
  EXPECT_EQ(rowPixels(first), firstBefore);

  const QColor highlight = first.widget->palette().color(QPalette::Highlight);
  auto highlighted = [&](const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) count += QColor(image.pixel(x, y)) == highlight;
    }
    return count;
  };
  EXPECT_EQ(highlighted(rowPixels(second)), 0);
  send(LM_SELECTITEM, MPFROMLONG(1), MPFROMLONG(TRUE));
  pump();
  const QImage selected = rowPixels(second);
  EXPECT_GT(highlighted(selected), selected.width() * selected.height() / 2) << "the selected row is not highlighted";
  EXPECT_EQ(highlighted(rowPixels(first)), 0);
}

}  // namespace
}  // namespace testing_windows
