// List boxes: single selection, items of text and a pointer-sized handle,
// carried out on the self-drawn ListBox and its compact item store. Item
// indexes are whole 32-bit values, negative for the LIT_ codes.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "controls/controls.h"
#include "controls/list_box.h"
#include "platform/pmwin.h"

namespace pmwin {
namespace {

LONG itemIndex(MPARAM mp) { return LONGFROMMP(mp); }

// Rejects the negative LIT_ codes as well as rows past the end, so callers can pass an unchecked
// index.
bool isItem(ListBox& list, LONG index) { return index >= 0 && index < list.items().count(); }

// Settles the row first, then changes the store, then tells the widget which row is new. The reply
// is the row actually used, which can differ from the index asked for.
MRESULT insertItem(ListBox& list, LONG index, const char* text) {
  ListStore& items = list.items();
  const std::string_view item = text ? text : "";
  LONG row;
  if (index == LIT_END) {
    row = items.count();
  } else if (index == LIT_SORTASCENDING || index == LIT_SORTDESCENDING) {
    row = items.sortedIndex(item, index == LIT_SORTASCENDING);
  } else if (index >= 0) {
    // An index past the end appends: with 3 items, index 10 becomes row 3.
    row = std::min<LONG>(index, items.count());
  } else {
    return MRFROMLONG(LIT_ERROR);
  }
  items.insert(row, item);
  list.inserted(row);
  return MRFROMLONG(row);
}

// The texts of LM_INSERTMULTITEMS go to the store this many at a time, so
// that their views take little memory however many there are.
constexpr std::size_t kChunk = 4096;

// Replies with the number of items inserted, so 0 stands for a refused or empty request. All
// checks come before the first change, so a refused request leaves the list as it was.
MRESULT insertItems(ListBox& list, const LBOXINFO* info, const char* const* texts) {
  if (!info || !texts || info->ulItemCount == 0) return MRFROMLONG(0);
  ListStore& items = list.items();
  const LONG index = info->lItemIndex;
  const bool sorted = index == LIT_SORTASCENDING || index == LIT_SORTDESCENDING;
  if (index < 0 && index != LIT_END && !sorted) return MRFROMLONG(0);
  // Indexes are 32-bit: a list never holds more items than they number.
  if (info->ulItemCount > static_cast<ULONG>(std::numeric_limits<LONG>::max() - items.count())) return MRFROMLONG(0);
  // The check above keeps the count within LONG, so this cast cannot change it.
  const auto count = static_cast<LONG>(info->ulItemCount);
  auto textOf = [&](LONG i) { return std::string_view(texts[i] ? texts[i] : ""); };
  if (sorted) {
    // Each text is inserted before the next is searched for, so the new texts are sorted among
    // themselves too. A recorded row is the position at its own insertion, not the final one:
    // adding "b" then "a" to an empty list in ascending order records 0 and 0, though "b" ends at
    // row 1.
    std::vector<std::int32_t> rows(static_cast<std::size_t>(count));
    for (LONG i = 0; i < count; ++i) {
      const std::string_view text = textOf(i);
      rows[static_cast<std::size_t>(i)] = items.sortedIndex(text, index == LIT_SORTASCENDING);
      items.insert(rows[static_cast<std::size_t>(i)], text);
    }
    list.inserted(rows);
    return MRFROMLONG(count);
  }
  const LONG row = index == LIT_END ? items.count() : std::min<LONG>(index, items.count());
  if (row == items.count()) {
    std::vector<std::string_view> chunk;
    chunk.reserve(std::min<std::size_t>(kChunk, static_cast<std::size_t>(count)));
    // 10000 texts go out as 4096, 4096 and 1808. The chunk holds at least one text whenever from
    // is below count, so the loop advances and ends.
    for (LONG from = 0; from < count; from += static_cast<LONG>(chunk.size())) {
      chunk.clear();
      for (LONG i = from; i < count && chunk.size() < kChunk; ++i) chunk.push_back(textOf(i));
      items.append(chunk);
    }
  } else {
    // Raising the row with each text keeps the caller's order; a fixed row would reverse it.
    for (LONG i = 0; i < count; ++i) items.insert(row + i, textOf(i));
  }
  list.inserted(row, count);
  return MRFROMLONG(count);
}

// Copies at most size - 1 bytes of the item's text and a terminator.
MRESULT queryItemText(ListBox& list, MPARAM mp1, MPARAM mp2) {
  const LONG row = ITEMFROMMP(mp1);
  const USHORT size = SIZEFROMMP(mp1);
  auto* buffer = static_cast<char*>(PVOIDFROMMP(mp2));
  if (!buffer || size == 0) return MRFROMLONG(0);
  if (!isItem(list, row)) {
    // Leaves a valid empty string for a caller that ignores the returned length.
    buffer[0] = '\0';
    return MRFROMLONG(0);
  }
  const std::string_view text = list.items().text(row);
  // size is at least 1 here, so the subtraction cannot wrap. A 5-byte buffer takes "abcd" of
  // "abcdef" and the reply is 4.
  const std::size_t length = std::min<std::size_t>(text.size(), size - 1u);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return MRFROMLONG(static_cast<LONG>(length));
}

MRESULT listBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const WindowRecord* record = peekWindow(hwnd);
  // Every window of this kind was made with a ListBox by makeListBox.
  auto* list = record && record->kind == WindowKind::ListBox ? static_cast<ListBox*>(record->widget.data()) : nullptr;
  // A window without a record, of another kind or with no widget left gets the default handling;
  // the cast above depends on the kind check.
  if (!list) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  ListStore& items = list->items();
  switch (msg) {
    case LM_INSERTITEM: return insertItem(*list, itemIndex(mp1), static_cast<const char*>(PVOIDFROMMP(mp2)));
    case LM_INSERTMULTITEMS:
      return insertItems(*list, static_cast<const LBOXINFO*>(PVOIDFROMMP(mp1)),
                         static_cast<const char* const*>(PVOIDFROMMP(mp2)));
    case LM_SETITEMHANDLE: {
      const LONG row = itemIndex(mp1);
      if (!isItem(*list, row)) return MRFROMLONG(FALSE);
      items.setHandle(row, reinterpret_cast<std::uintptr_t>(mp2));
      return MRFROMLONG(TRUE);
    }
    case LM_QUERYITEMHANDLE: {
      const LONG row = itemIndex(mp1);
      // A row out of range answers null, the same as a stored handle of zero.
      return isItem(*list, row) ? reinterpret_cast<MRESULT>(items.handle(row)) : nullptr;
    }
    case LM_QUERYSELECTION: {
      const LONG start = itemIndex(mp1);
      const LONG selected = list->selectedRow();
      // Only a selection after start counts, unless start is LIT_FIRST. With row 5 selected, start
      // 4 answers 5 and start 5 answers LIT_NONE, so a caller passing back the last answer comes
      // to an end.
      if (selected < 0 || (start != LIT_FIRST && selected <= start)) return MRFROMLONG(LIT_NONE);
      return MRFROMLONG(selected);
    }
    case LM_QUERYITEMTEXT: return queryItemText(*list, mp1, mp2);
    case LM_QUERYITEMTEXTLENGTH: {
      const LONG row = itemIndex(mp1);
      // The error code keeps a missing row apart from an item whose text is empty, which answers
      // 0.
      return MRFROMLONG(isItem(*list, row) ? static_cast<LONG>(items.text(row).size()) : LIT_ERROR);
    }
    case LM_QUERYITEMCOUNT: return MRFROMLONG(items.count());
    case LM_DELETEITEM: {
      const LONG row = itemIndex(mp1);
      if (!isItem(*list, row)) return MRFROMLONG(LIT_ERROR);
      items.erase(row);
      // Deleting the selected item leaves no selection.
      list->removed(row);
      return MRFROMLONG(items.count());
    }
    case LM_DELETEALL:
      items.clear();
      list->cleared();
      return MRFROMLONG(TRUE);
    case LM_SELECTITEM: {
      const LONG row = itemIndex(mp1);
      // A nonzero mp2 selects the row; zero takes the selection away.
      if (ULONGFROMMP(mp2) != 0) {
        if (!isItem(*list, row)) return MRFROMLONG(FALSE);
        list->select(row);
      } else {
        if (row != LIT_NONE && !isItem(*list, row)) return MRFROMLONG(FALSE);
        // LIT_NONE clears whatever is selected. Deselecting a valid row that is not selected
        // changes nothing and still answers TRUE.
        if (row == LIT_NONE || row == list->selectedRow()) list->select(-1);
      }
      return MRFROMLONG(TRUE);
    }
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

ControlParts makeListBox(const ControlTemplate& /*control*/, QWidget* parent) {
  auto* list = new ListBox(parent);
  list->setFocusPolicy(Qt::StrongFocus);
  // The kind returned here is what listBoxProc tests before it casts the widget to ListBox, so the
  // two must stay matched.
  return {list, WindowKind::ListBox, listBoxProc};
}

}  // namespace pmwin
