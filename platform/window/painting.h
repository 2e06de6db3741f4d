// Windows that draw themselves: the widget shows a backing image that the
// window procedure paints between WinBeginPaint and WinEndPaint. Internal to
// the layer; tests read the image to check what was drawn.
#pragma once

#ifndef PLATFORM_INTERNALS
#error "internal to the desktop layer: include its public calls from platform/include/platform"
#endif

#include <QImage>
#include <QWidget>
#include <memory>

#include "platform/handles.h"
#include "platform/image_ps.h"

namespace pmwin {

class PaintedWidget final : public QWidget {
 public:
  explicit PaintedWidget(QWidget* parent);
  ~PaintedWidget() override;

  // Sizes the backing image to the widget in device pixels, with the
  // screen's device pixel ratio (keeping its pixels when neither changed),
  // and returns a presentation space drawing into it.
  ImagePresentationSpace* beginPaint();
  // Shows what was drawn.
  void endPaint();
  const QImage& backingImage() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // Input becomes the window's messages (WM_BUTTON1DOWN ..., WM_CHAR,
  // WM_SETFOCUS), sent to its procedure.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // Sends the pointer message `msg` for a pointer at `position`; true when
  // the window procedure handled it (a nonzero result).
  bool sendPointer(ULONG msg, QPointF position, Qt::KeyboardModifiers modifiers, SHORT wheel = 0);
  bool sendKey(QKeyEvent* event);

  QImage image_;
  std::unique_ptr<ImagePresentationSpace> ps_;
};

}  // namespace pmwin
