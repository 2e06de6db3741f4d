#include "controls/list_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "controls/controls.h"
#include "platform/pmwin.h"
#include "window/keyboard_filter.h"

namespace pmwin {

ListBox::ListBox(QWidget* parent) : QAbstractScrollArea(parent), rowHeight_(heightOfRows()) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  verticalScrollBar()->setSingleStep(1);
  fitScrollBar();
}

// A pixel above and below the letters, so that a selected row's highlight
// does not touch them.
int ListBox::heightOfRows() const { return fontMetrics().height() + 2; }

std::int32_t ListBox::pageRows() const { return std::max(1, viewport()->height() / rowHeight_); }

void ListBox::itemsChanged(std::int32_t row) {
  // The scroll area answers every change of its scroll bar's range with a
  // queued call; fitting the range once per turn of the event loop, not
  // once per item, keeps filling a million items from queueing a million
  // calls. Queued before the update, so the paint sees the new range.
  if (!rangeStale_) {
    rangeStale_ = true;
    QMetaObject::invokeMethod(
        this, [this] { fitScrollBar(); }, Qt::QueuedConnection);
  }
  // Rows move from `row` down: a change below the last row on screen shows
  // only in the scroll bar, which is how filling a list from the end
  // costs no repaint per item.
  if (std::int64_t{row - verticalScrollBar()->value()} * rowHeight_ < viewport()->height()) viewport()->update();
}

void ListBox::fitScrollBar() {
  rangeStale_ = false;
  const std::int32_t page = pageRows();
  QScrollBar* bar = verticalScrollBar();
  bar->setRange(0, std::max(0, items_.count() - page));
  bar->setPageStep(page);
}

void ListBox::inserted(std::int32_t row, std::int32_t count) {
  if (selected_ >= row) selected_ += count;
  itemsChanged(row);
}

void ListBox::inserted(std::span<const std::int32_t> rows) {
  std::int32_t first = items_.count();
  for (std::int32_t row : rows) {
    if (selected_ >= row) ++selected_;
    first = std::min(first, row);
  }
  itemsChanged(first);
}

void ListBox::removed(std::int32_t row) {
  if (selected_ == row) {
    selected_ = -1;
  } else if (selected_ > row) {
    --selected_;
  }
  itemsChanged(row);
}

void ListBox::cleared() {
  selected_ = -1;
  itemsChanged(0);
}

void ListBox::select(std::int32_t row) {
  if (row >= 0) scrollTo(row);
  if (row == selected_) return;
  selected_ = row;
  viewport()->update();
  // Last: the owner may destroy the list in answer.
  notifyOwner(windowFromWidget(this), LN_SELECT);
}

void ListBox::scrollTo(std::int32_t row) {
  if (rangeStale_) fitScrollBar();
  QScrollBar* bar = verticalScrollBar();
  const std::int32_t page = pageRows();
  if (row < bar->value()) {
    bar->setValue(row);
  } else if (row >= bar->value() + page) {
    bar->setValue(row - page + 1);
  }
}

QRect ListBox::rowRect(std::int32_t row) const {
  const std::int32_t first = verticalScrollBar()->value();
  const int height = rowHeight_;
  if (row < first || row >= items_.count() || std::int64_t{row - first} * height >= viewport()->height()) return {};
  return QRect(0, (row - first) * height, viewport()->width(), height);
}

void ListBox::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const int height = rowHeight_;
  // Where item views put their text: a focus frame's margin and a pixel.
  const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
  const QRect dirty = event->rect();
  const std::int32_t first = verticalScrollBar()->value();
  for (std::int32_t row = first + dirty.top() / height; row < items_.count(); ++row) {
    const QRect line(0, (row - first) * height, viewport()->width(), height);
    if (line.top() > dirty.bottom()) break;
    QPalette::ColorRole role = QPalette::Text;
    if (row == selected_) {
      painter.fillRect(line, palette().brush(QPalette::Highlight));
      role = QPalette::HighlightedText;
    }
    painter.setPen(palette().color(role));
    painter.drawStaticText(margin, line.top() + 1, laidOut(items_.text(row)));
  }
}

const QStaticText& ListBox::laidOut(std::string_view text) {
  std::string key(text);
  auto known = layouts_.find(key);
  if (known != layouts_.end()) return known->second;
  // Enough for the rows on screen and those a change brings onto it.
  if (layouts_.size() > 4 * static_cast<std::size_t>(pageRows())) layouts_.clear();
  QStaticText layout(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  layout.setTextFormat(Qt::PlainText);
  return layouts_.emplace(std::move(key), std::move(layout)).first->second;
}

void ListBox::scrollContentsBy(int, int) {
  // The scroll bar counts rows, not pixels: everything on screen changes.
  viewport()->update();
}

void ListBox::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  fitScrollBar();
}

void ListBox::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    rowHeight_ = heightOfRows();
    layouts_.clear();
    fitScrollBar();
  }
}

void ListBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  const std::int32_t row = verticalScrollBar()->value() + event->position().toPoint().y() / rowHeight_;
  if (row < items_.count()) select(row);
}

void ListBox::keyPressEvent(QKeyEvent* event) {
  const std::int32_t count = items_.count();
  const std::int32_t page = pageRows();
  std::int32_t target = 0;
  switch (event->key()) {
    case Qt::Key_Up: target = selected_ - 1; break;
    case Qt::Key_Down: target = selected_ + 1; break;
    case Qt::Key_PageUp: target = selected_ - page; break;
    case Qt::Key_PageDown: target = selected_ + page; break;
    case Qt::Key_Home: target = 0; break;
    case Qt::Key_End: target = count - 1; break;
    default: {
      const QString text = event->text();
      const bool modified = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
      if (!text.isEmpty() && text.front().isPrint() && !modified) {
        event->accept();
        search(text);
      } else {
        offerToOwner(event);
      }
      return;
    }
  }
  event->accept();
  if (count == 0) return;
  // Without a selection every move starts at the first item.
  if (selected_ < 0 && event->key() != Qt::Key_End) target = 0;
  select(std::clamp(target, 0, count - 1));
}

void ListBox::search(const QString& typed) {
  const bool fresh = !lastTyped_.isValid() || lastTyped_.elapsed() > QApplication::keyboardInputInterval();
  lastTyped_.start();
  // A new search starts after the selected item, so that typing a letter
  // again moves on; so does one letter typed again and again.
  bool skip = fresh && selected_ >= 0;
  typed_ = fresh ? typed : typed_ + typed;
  const bool sameKey = typed_.size() > 1 && typed_.count(typed_.back()) == typed_.size();
  if (sameKey) skip = true;
  const QString wanted = sameKey ? typed_.left(1) : typed_;
  const std::int64_t count = items_.count();
  if (count == 0) return;
  const std::int64_t start = std::max(selected_, 0) + (skip ? 1 : 0);
  // A character takes at most four bytes, so this much of a text holds
  // as many characters as were typed.
  const auto prefix = static_cast<std::size_t>(wanted.size()) * 4;
  for (std::int64_t i = 0; i < count; ++i) {
    const auto row = static_cast<std::int32_t>((start + i) % count);
    const std::string_view text = items_.text(row).substr(0, prefix);
    if (QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).startsWith(wanted, Qt::CaseInsensitive)) {
      select(row);
      return;
    }
  }
}

// Keys the list has no use for (Delete, Escape, Enter, Ctrl with a letter)
// are sent to the owner as WM_CHAR; when the owner's procedure returns
// FALSE the key goes on to the dialog.
void ListBox::offerToOwner(QKeyEvent* event) {
  event->ignore();
  const HWND hwnd = windowFromWidget(this);
  auto record = findWindow(hwnd);
  if (!record) return;
  const QMSG key = charMessage(hwnd, *event);
  // A shift key pressed on its own is neither a character nor a key the
  // owner could act on.
  if (!(SHORT1FROMMP(key.mp1) & (KC_CHAR | KC_VIRTUALKEY))) return;
  if (WinSendMsg(record->owner, WM_CHAR, key.mp1, key.mp2)) event->accept();
}

}  // namespace pmwin
