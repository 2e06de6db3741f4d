// Invalidation, WinBeginPaint/WinEndPaint and the widget behind windows
// that draw themselves.
#include "window/painting.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QWheelEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <map>

#include "platform/pmwin.h"
#include "window/keyboard_filter.h"
#include "window/window_table.h"
#include "services/debug_trace.h"

namespace pmwin {
namespace {

// Presentation spaces handed out by WinBeginPaint and not yet ended; a
// handle is only followed when it is in here, since the window (and its
// presentation space) may be destroyed while the paint runs.
std::map<HPS, PaintedWidget*>& openSpaces() {
  static auto* spaces = new std::map<HPS, PaintedWidget*>;
  return *spaces;
}

}  // namespace

PaintedWidget::PaintedWidget(QWidget* parent) : QWidget(parent) {
  // The widget covers itself with the image; Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

PaintedWidget::~PaintedWidget() {
  if (ps_) openSpaces().erase(ps_.get());
}

ImagePresentationSpace* PaintedWidget::beginPaint() {
  // One pixel of the image per pixel of the screen, which may be denser
  // than the window's coordinates; the presentation space scales to it.
  const qreal ratio = devicePixelRatio();
  const QSize size(qRound(width() * ratio), qRound(height() * ratio));
  if (image_.size() != size || image_.devicePixelRatio() != ratio) {
    image_ = QImage(size, QImage::Format_RGB32);
    image_.setDevicePixelRatio(ratio);
    image_.fill(Qt::black);
  }
  if (ps_) openSpaces().erase(ps_.get());
  ps_ = std::make_unique<ImagePresentationSpace>(&image_);
  openSpaces()[ps_.get()] = this;
  return ps_.get();
}

void PaintedWidget::endPaint() {
  if (ps_) openSpaces().erase(ps_.get());
  update();
}

void PaintedWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (image_.isNull()) {
    painter.fillRect(event->rect(), Qt::black);
    return;
  }
  // The image's own pixels onto the screen's, none doubled.
  const qreal ratio = image_.devicePixelRatio();
  const QRectF target(event->rect());
  painter.drawImage(target, image_, QRectF(target.topLeft() * ratio, target.size() * ratio));
  // Moved to a screen of another density: shown scaled until drawn anew.
  if (ratio != devicePixelRatio())
    if (HWND hwnd = windowFromWidget(this)) WinInvalidateRect(hwnd, nullptr, FALSE);
}

void PaintedWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (HWND hwnd = windowFromWidget(this)) WinInvalidateRect(hwnd, nullptr, FALSE);
}

void PaintedWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (HWND hwnd = windowFromWidget(this)) WinInvalidateRect(hwnd, nullptr, FALSE);
}

namespace {

USHORT shiftFlags(Qt::KeyboardModifiers modifiers) {
  USHORT flags = 0;
  if (modifiers & Qt::ShiftModifier) flags |= KC_SHIFT;
  if (modifiers & Qt::ControlModifier) flags |= KC_CTRL;
  if (modifiers & Qt::AltModifier) flags |= KC_ALT;
  return flags;
}

}  // namespace

bool PaintedWidget::sendPointer(ULONG msg, QPointF position, Qt::KeyboardModifiers modifiers, SHORT wheel) {
  const HWND hwnd = windowFromWidget(this);
  if (!hwnd) return false;
  const QPoint at = position.toPoint();
  const auto x = static_cast<SHORT>(at.x());
  const auto y = static_cast<SHORT>(height() - 1 - at.y());
  const MPARAM mp2 = MPFROM2SHORT(wheel, static_cast<SHORT>(shiftFlags(modifiers)));
  return WinSendMsg(hwnd, msg, MPFROM2SHORT(x, y), mp2) != nullptr;
}

void PaintedWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // A click takes the focus first, as in any control that takes it.
  if (focusPolicy() & Qt::ClickFocus) setFocus(Qt::MouseFocusReason);
  sendPointer(WM_BUTTON1DOWN, event->position(), event->modifiers());
}

void PaintedWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  sendPointer(WM_BUTTON1UP, event->position(), event->modifiers());
}

void PaintedWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
  sendPointer(WM_BUTTON1DBLCLK, event->position(), event->modifiers());
}

void PaintedWidget::mouseMoveEvent(QMouseEvent* event) {
  sendPointer(WM_MOUSEMOVE, event->position(), event->modifiers());
}

void PaintedWidget::wheelEvent(QWheelEvent* event) {
  const int distance = event->angleDelta().y();
  if (distance == 0 || !sendPointer(WM_MOUSEWHEEL, event->position(), event->modifiers(),
                                    static_cast<SHORT>(std::clamp(distance, -32768, 32767))))
    event->ignore();
}

bool PaintedWidget::sendKey(QKeyEvent* event) {
  const HWND hwnd = windowFromWidget(this);
  if (!hwnd) return false;
  const QMSG qmsg = charMessage(hwnd, *event);
  return WinSendMsg(hwnd, WM_CHAR, qmsg.mp1, qmsg.mp2) != nullptr;
}

// A key the procedure leaves alone goes on to the dialog, as from any
// control.
void PaintedWidget::keyPressEvent(QKeyEvent* event) {
  if (!sendKey(event)) QWidget::keyPressEvent(event);
}

void PaintedWidget::keyReleaseEvent(QKeyEvent* event) {
  if (!sendKey(event)) QWidget::keyReleaseEvent(event);
}

void PaintedWidget::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (HWND hwnd = windowFromWidget(this)) WinSendMsg(hwnd, WM_SETFOCUS, nullptr, MPFROMLONG(TRUE));
}

void PaintedWidget::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  if (HWND hwnd = windowFromWidget(this)) WinSendMsg(hwnd, WM_SETFOCUS, nullptr, MPFROMLONG(FALSE));
}

}  // namespace pmwin

using namespace pmwin;

BOOL WinInvalidateRect(HWND hwnd, const RECTL* /*rect*/, BOOL /*includeChildren*/) {
  auto record = findWindow(hwnd);
  if (!record || !record->queue) {
    PLATFORM_TRACE(kTraceWindows, "WinInvalidateRect(%#lx): no such window", hwnd);
    return FALSE;
  }
  record->queue->invalidate(hwnd);
  return TRUE;
}

HPS WinBeginPaint(HWND hwnd, HPS hps, RECTL* update) {
  auto record = findWindow(hwnd);
  auto* widget = record ? dynamic_cast<PaintedWidget*>(record->widget.data()) : nullptr;
  if (!widget || hps || !isGuiThread()) {
    PLATFORM_TRACE(kTraceWindows, "WinBeginPaint(%#lx): %s", hwnd,
                   !widget ? "not a window that draws itself"
                   : hps   ? "a presentation space was given"
                           : "not on the GUI thread");
    return nullptr;
  }
  record->queue->validate(hwnd);
  if (update) *update = RECTL{0, 0, widget->width(), widget->height()};
  return widget->beginPaint();
}

BOOL WinEndPaint(HPS hps) {
  auto it = openSpaces().find(hps);
  if (it == openSpaces().end()) {
    PLATFORM_TRACE(kTraceWindows, "WinEndPaint: not a presentation space of WinBeginPaint");
    return FALSE;
  }
  it->second->endPaint();
  return TRUE;
}

BOOL WinFillRect(HPS hps, const RECTL* rect, LONG color) {
  if (!hps || !rect) return FALSE;
  auto* space = dynamic_cast<ImagePresentationSpace*>(hps);
  if (!space) return FALSE;
  QRgb rgb;
  if (!colorOfIndex(color, &rgb)) return FALSE;
  // The rectangle is in window pixels; the image may have more.
  const double scale = space->deviceScale;
  auto device = [scale](LONG value) { return static_cast<LONG>(std::lround(value * scale)); };
  space->fillRect({device(rect->xLeft), device(rect->yBottom), device(rect->xRight), device(rect->yTop)}, color);
  return TRUE;
}
