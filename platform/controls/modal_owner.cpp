/*
 * Looks up the owner's top-level widget once, disables it, and re-enables it through a QPointer
 * that reads null if the widget was deleted meanwhile.
 */
#include "controls/modal_owner.h"

#include "window/window_table.h"

namespace pmwin {

QWidget* frameWidgetOf(HWND hwnd) {
  auto record = findWindow(hwnd);
  return record && record->widget ? record->widget->window() : nullptr;
}

OwnerDisabled::OwnerDisabled(HWND owner) : frame_(frameWidgetOf(owner)), wasEnabled_(frame_ && frame_->isEnabled()) {
  if (frame_) frame_->setEnabled(false);
}

OwnerDisabled::~OwnerDisabled() {
  if (frame_ && wasEnabled_) frame_->setEnabled(true);
}

}  // namespace pmwin
