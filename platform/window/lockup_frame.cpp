/*
 * Builds a parentless widget, leaves it hidden and returns the handle of the frame made from it.
 */
#include "window/lockup_frame.h"

#include <QWidget>

#include "controls/frame_widget.h"
#include "window/window_table.h"

namespace pmwin {

HWND createLockupFrame() {
  auto* widget = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
  widget->setWindowTitle(QStringLiteral("Desktop locked"));
  // With no window decoration, this geometry is the window's full extent.
  widget->setGeometry(desktopRect());
  return createFrameFromWidget(widget, nullptr, NULLHANDLE, 0);
}

}  // namespace pmwin
