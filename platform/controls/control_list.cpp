// List boxes: single selection, items of text and a pointer-sized handle.
// A change of selection, by the user or by LM_SELECTITEM, is notified to
// the owner as WM_CONTROL (id, LN_SELECT); inserting and deleting items is
// not. Keys the list has no use for (Delete, Escape, Enter, Ctrl with a
// letter) are sent to the owner as WM_CHAR; when the owner's procedure
// returns FALSE the key goes on to the dialog as before.
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListView>
#include <algorithm>
#include <cstring>

#include "controls/controls.h"
#include "controls/list_model.h"
#include "window/keyboard_filter.h"
#include "platform/pmwin.h"

namespace pmwin {
namespace {

class ListBox final : public QListView {
 public:
  explicit ListBox(QWidget* parent) : QListView(parent) {
    setModel(&model_);
    // Every row has the same height, so Qt lays out and scrolls a long list
    // without measuring each item.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideNone);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
      if (!quiet_) notifyOwner(windowFromWidget(this), LN_SELECT);
    });
  }

  ListModel& model() { return model_; }

  int selectedRow() const {
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
  }

  void select(int row, bool on) {
    if (on) {
      const QModelIndex index = model_.index(row);
      selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    } else if (row < 0 || row == selectedRow()) {
      selectionModel()->clearSelection();
    }
  }

  // Runs `change` without LN_SELECT: Qt moves or drops the selection when
  // rows come and go, which is no choice of the user's.
  template <typename Change>
  auto quietly(Change change) {
    quiet_ = true;
    auto result = change();
    quiet_ = false;
    return result;
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    QListView::keyPressEvent(event);
    if (event->isAccepted()) return;
    const HWND hwnd = windowFromWidget(this);
    auto record = findWindow(hwnd);
    if (!record) return;
    const QMSG key = charMessage(hwnd, *event);
    // A shift key pressed on its own is neither a character nor a key the
    // owner could act on.
    if (!(SHORT1FROMMP(key.mp1) & (KC_CHAR | KC_VIRTUALKEY))) return;
    if (WinSendMsg(record->owner, WM_CHAR, key.mp1, key.mp2)) event->accept();
  }

 private:
  ListModel model_;
  bool quiet_ = false;
};

// An item index from a message parameter: a whole signed value, negative
// for the LIT_ codes.
LONG itemIndex(MPARAM mp) { return LONGFROMMP(mp); }

MRESULT insertItem(ListBox& list, LONG index, const char* text) {
  ListModel& model = list.model();
  std::string item = text ? text : "";
  int row;
  if (index == LIT_END) {
    row = model.count();
  } else if (index == LIT_SORTASCENDING || index == LIT_SORTDESCENDING) {
    row = model.sortedRow(item, index == LIT_SORTASCENDING);
  } else if (index >= 0) {
    row = std::min<LONG>(index, model.count());
  } else {
    return MRFROMLONG(LIT_ERROR);
  }
  return MRFROMLONG(list.quietly([&] { return model.insert(row, std::move(item)); }));
}

// Copies at most size - 1 bytes of the item's text and a terminator.
MRESULT queryItemText(ListBox& list, MPARAM mp1, MPARAM mp2) {
  const LONG row = ITEMFROMMP(mp1);
  const USHORT size = SIZEFROMMP(mp1);
  auto* buffer = static_cast<char*>(PVOIDFROMMP(mp2));
  const ListModel::Item* item = list.model().item(row);
  if (!buffer || size == 0) return MRFROMLONG(0);
  if (!item) {
    buffer[0] = '\0';
    return MRFROMLONG(0);
  }
  const std::size_t length = std::min<std::size_t>(item->text.size(), size - 1u);
  std::memcpy(buffer, item->text.data(), length);
  buffer[length] = '\0';
  return MRFROMLONG(static_cast<LONG>(length));
}

MRESULT listBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto record = findWindow(hwnd);
  auto* list = record ? dynamic_cast<ListBox*>(record->widget.data()) : nullptr;
  if (!list) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  ListModel& model = list->model();
  switch (msg) {
    case LM_INSERTITEM:
      return insertItem(*list, itemIndex(mp1), static_cast<const char*>(PVOIDFROMMP(mp2)));
    case LM_SETITEMHANDLE:
      return MRFROMLONG(model.setHandle(itemIndex(mp1), reinterpret_cast<std::uintptr_t>(mp2)) ? TRUE : FALSE);
    case LM_QUERYITEMHANDLE: {
      const ListModel::Item* item = model.item(itemIndex(mp1));
      return item ? reinterpret_cast<MRESULT>(item->handle) : nullptr;
    }
    case LM_QUERYSELECTION: {
      const LONG start = itemIndex(mp1);
      const int selected = list->selectedRow();
      if (selected < 0 || (start != LIT_FIRST && selected <= start)) return MRFROMLONG(LIT_NONE);
      return MRFROMLONG(selected);
    }
    case LM_QUERYITEMTEXT:
      return queryItemText(*list, mp1, mp2);
    case LM_QUERYITEMTEXTLENGTH: {
      const ListModel::Item* item = model.item(itemIndex(mp1));
      return MRFROMLONG(item ? static_cast<LONG>(item->text.size()) : LIT_ERROR);
    }
    case LM_QUERYITEMCOUNT:
      return MRFROMLONG(model.count());
    case LM_DELETEITEM: {
      const LONG row = itemIndex(mp1);
      // Deleting the selected item leaves no selection; Qt would move it
      // to a neighbour, which the user never chose.
      const bool wasSelected = row == list->selectedRow();
      const bool removed = list->quietly([&] {
        if (!model.remove(row)) return false;
        if (wasSelected) list->selectionModel()->clear();
        return true;
      });
      if (!removed) return MRFROMLONG(LIT_ERROR);
      return MRFROMLONG(model.count());
    }
    case LM_DELETEALL:
      list->quietly([&] {
        model.clear();
        return true;
      });
      return MRFROMLONG(TRUE);
    case LM_SELECTITEM: {
      const LONG row = itemIndex(mp1);
      const bool on = ULONGFROMMP(mp2) != 0;
      if (on && !model.item(row)) return MRFROMLONG(FALSE);
      if (!on && row != LIT_NONE && !model.item(row)) return MRFROMLONG(FALSE);
      list->select(row, on);
      return MRFROMLONG(TRUE);
    }
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

ControlParts makeListBox(const ControlTemplate& /*control*/, QWidget* parent) {
  auto* list = new ListBox(parent);
  list->setFocusPolicy(Qt::StrongFocus);
  return {list, WindowKind::ListBox, listBoxProc};
}

}  // namespace pmwin
