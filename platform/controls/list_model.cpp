/*
 * Keeps the items in one flat deque and brackets inserts, removals and clearing with Qt's begin
 * and end calls, so that attached views follow each change. Rows are checked or clamped before a
 * begin call, so none is left without its end.
 */
#include "controls/list_model.h"

#include <algorithm>

namespace pmwin {

int ListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QModelIndex ListModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || row >= count() || column != 0 || parent.isValid()) return {};
  return createIndex(row, column);
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
  // An index may outlive its row when items are removed, so the row is checked again here.
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= count()) return {};
  return QString::fromUtf8(items_[static_cast<std::size_t>(index.row())].text);
}

int ListModel::insert(int row, std::string text) {
  row = std::clamp(row, 0, count());
  beginInsertRows(QModelIndex(), row, row);
  items_.insert(items_.begin() + row, Item{std::move(text), 0});
  endInsertRows();
  return row;
}

// A binary search by bytes, so the items must already be in the order asked for: "b" into "a",
// "b", "b", "c" ascending gives 3.
int ListModel::sortedRow(const std::string& text, bool ascending) const {
  auto it = ascending ? std::upper_bound(items_.begin(), items_.end(), text,
                                         [](const std::string& t, const Item& i) { return t < i.text; })
                      : std::upper_bound(items_.begin(), items_.end(), text,
                                         [](const std::string& t, const Item& i) { return t > i.text; });
  return static_cast<int>(it - items_.begin());
}

bool ListModel::remove(int row) {
  if (row < 0 || row >= count()) return false;
  beginRemoveRows(QModelIndex(), row, row);
  items_.erase(items_.begin() + row);
  endRemoveRows();
  return true;
}

void ListModel::clear() {
  beginResetModel();
  items_.clear();
  endResetModel();
}

// Inserting or removing in the middle of the deque invalidates the pointer.
const ListModel::Item* ListModel::item(int row) const {
  if (row < 0 || row >= count()) return nullptr;
  return &items_[static_cast<std::size_t>(row)];
}

bool ListModel::setHandle(int row, std::uintptr_t handle) {
  if (row < 0 || row >= count()) return false;
  // Views need no notice, as data() does not expose the handle.
  items_[static_cast<std::size_t>(row)].handle = handle;
  return true;
}

}  // namespace pmwin
