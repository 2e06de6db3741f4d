// The items of a list box: text and a pointer-sized handle each, in a
// model that Qt's list view shows. Items are kept in a deque, so that
// inserting or deleting at either end of a list of a hundred thousand items
// moves nothing; the view asks for indexes of every row when it lays out,
// so index() is kept to a bounds check.
// Internal to the layer.
#pragma once

#ifndef PLATFORM_INTERNALS
#error "internal to the desktop layer: include its public calls from platform/include/platform"
#endif

#include <QAbstractListModel>
#include <cstdint>
#include <string>
#include <deque>

namespace pmwin {

class ListModel final : public QAbstractListModel {
 public:
  struct Item {
    std::string text;  // as the program gave it, UTF-8
    std::uintptr_t handle = 0;
  };

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex index(int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  int count() const { return static_cast<int>(items_.size()); }
  // Inserts at `row` (0 to count) and returns the row.
  int insert(int row, std::string text);
  // The row at which `text` keeps the list in ascending (or descending)
  // order of text, after any equal items.
  int sortedRow(const std::string& text, bool ascending) const;
  bool remove(int row);
  void clear();
  const Item* item(int row) const;
  bool setHandle(int row, std::uintptr_t handle);

 private:
  std::deque<Item> items_;
};

}  // namespace pmwin
