#include "platform/testing/windows.h"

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

HWND windowFromWidget(const QWidget* widget) { return pmwin::windowFromWidget(widget); }

}  // namespace pmtest
