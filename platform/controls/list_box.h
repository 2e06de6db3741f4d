// The list box's widget: a scroll area that draws only the rows on
// screen, all of one height, from the item store, so that a change costs
// the same in a list of a million items as in one of a hundred. Its scroll
// bar's value is the first row shown. Single selection; a change of
// selection by the user or by select() is notified to the owner as
// WM_CONTROL (id, LN_SELECT), changes of the items are not.
// Internal to the layer.
#pragma once

#ifndef PLATFORM_INTERNALS
#error "internal to the desktop layer: include its public calls from platform/include/platform"
#endif

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QStaticText>
#include <QString>
#include <span>
#include <string>
#include <unordered_map>

#include "controls/list_store.h"

namespace pmwin {

class ListBox final : public QAbstractScrollArea {
 public:
  explicit ListBox(QWidget* parent);

  ListStore& items() { return items_; }

  // Tell the view that the store changed; the selection stays on its item,
  // or goes with it.
  void inserted(std::int32_t row, std::int32_t count = 1);
  // Items went in one by one at `rows`, each row as the list was then.
  void inserted(std::span<const std::int32_t> rows);
  void removed(std::int32_t row);
  void cleared();

  std::int32_t selectedRow() const { return selected_; }
  // Selects `row` (-1: none), scrolls it into view and notifies the owner
  // when the selection changed.
  void select(std::int32_t row);

  // Where item `row` is drawn, in the viewport's coordinates; empty when it
  // is not on screen.
  QRect rowRect(std::int32_t row) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  int heightOfRows() const;
  // Rows that fit the viewport whole; at least one.
  std::int32_t pageRows() const;
  // After items changed from `row` on: repaints what shows, and fits the
  // scroll bar's range to the items soon.
  void itemsChanged(std::int32_t row);
  void fitScrollBar();
  const QStaticText& laidOut(std::string_view text);
  void scrollTo(std::int32_t row);
  // Selects the next item whose text starts with what was typed, as a
  // person types a name into a list.
  void search(const QString& typed);
  void offerToOwner(QKeyEvent* event);

  ListStore items_;
  int rowHeight_;  // of the font; asking the font each time costs more than a change of the items
  std::int32_t selected_ = -1;
  QString typed_;
  QElapsedTimer lastTyped_;
  bool rangeStale_ = false;
  // The texts of the rows last drawn, laid out: a change moves most rows
  // on screen without changing their texts, and laying a text out costs
  // more than drawing it.
  std::unordered_map<std::string, QStaticText> layouts_;
};

}  // namespace pmwin
