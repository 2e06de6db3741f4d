// The owner of a modal dialog or box: the frame it is shown above, and that
// frame's being kept from input while the dialog or box runs.
#pragma once

#ifndef PLATFORM_INTERNALS
#error "internal to the desktop layer: include its public calls from platform/include/platform"
#endif

#include <QPointer>
#include <QWidget>

#include "platform/handles.h"

namespace pmwin {

// The top-level widget that the window `hwnd` is in, or null.
QWidget* frameWidgetOf(HWND hwnd);

// Disables the owner's frame for as long as it lives, then enables it again,
// unless it was disabled already or was destroyed meanwhile.
class OwnerDisabled {
 public:
  explicit OwnerDisabled(HWND owner);
  ~OwnerDisabled();
  OwnerDisabled(const OwnerDisabled&) = delete;
  OwnerDisabled& operator=(const OwnerDisabled&) = delete;

 private:
  QPointer<QWidget> frame_;
  bool wasEnabled_;
};

}  // namespace pmwin
