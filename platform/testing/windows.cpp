/*
 * Finds the widget behind a window handle and narrows it to the kind a test asks for, giving null
 * or an empty result when it is of another kind.
 */
#include "platform/testing/windows.h"

#include "controls/list_box.h"
#include "window/painting.h"
#include "window/window_table.h"

namespace pmtest {

QWidget* widgetOf(HWND hwnd) {
  auto record = pmwin::findWindow(hwnd);
  return record ? record->widget.data() : nullptr;
}

const QImage* backingImageOf(HWND hwnd) {
  auto* widget = dynamic_cast<pmwin::PaintedWidget*>(widgetOf(hwnd));
  return widget ? &widget->backingImage() : nullptr;
}

ListRow listItemRow(HWND list, LONG index) {
  auto* box = dynamic_cast<pmwin::ListBox*>(widgetOf(list));
  if (!box) return {};
  const QRect rect = box->rowRect(index);
  if (rect.isEmpty()) return {};
  return {box->viewport(), rect};
}

// The qualifier matters: without it this function would call itself.
HWND windowFromWidget(const QWidget* widget) { return pmwin::windowFromWidget(widget); }

}  // namespace pmtest
