#include "controls/frame_widget.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

#include "platform/pmwin.h"
#include "window/window_table.h"

namespace pmwin {
namespace {

// Each control's lower edge, measured from the client area's lower edge,
// is kept with the control so that it stays put when the client area
// changes height (Qt measures from the top).
constexpr const char* kBottomProperty = "pmwinBottom";

}  // namespace

QRect desktopRect() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 640, 480);
}

void ClientArea::place(QWidget* child, int x, int y, int cx, int cy) {
  if (!placedSize_.isValid()) placedSize_ = size();
  child->setProperty(kBottomProperty, y);
  child->setGeometry(x, height() - y - cy, cx, cy);
}

int ClientArea::bottomOf(const QWidget* child) const {
  QVariant bottom = child->property(kBottomProperty);
  return bottom.isValid() ? bottom.toInt() : height() - child->y() - child->height();
}

void ClientArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeAll();
  // The dialog procedure hears of every change from the size its controls
  // were placed at. (A hidden widget hears of its resizes only when it is
  // shown, and then without the size it had before.)
  const HWND dialog = windowFromWidget(parentWidget());
  if (dialog && placedSize_.isValid() && placedSize_ != size()) {
    const QSize before = placedSize_, after = size();
    placedSize_ = after;
    WinSendMsg(dialog, WM_SIZE, MPFROM2SHORT(static_cast<SHORT>(before.width()), static_cast<SHORT>(before.height())),
               MPFROM2SHORT(static_cast<SHORT>(after.width()), static_cast<SHORT>(after.height())));
  }
}

void ClientArea::placeAll() {
  for (QObject* object : children()) {
    auto* child = qobject_cast<QWidget*>(object);
    if (!child || child->isWindow()) continue;
    QVariant bottom = child->property(kBottomProperty);
    if (!bottom.isValid()) continue;
    child->move(child->x(), height() - bottom.toInt() - child->height());
  }
}

void keepAbove(QWidget* window, QWidget* ownerFrame) {
  if (!window || !ownerFrame) return;
  window->winId();
  ownerFrame->winId();
  window->windowHandle()->setTransientParent(ownerFrame->windowHandle());
}

DialogFrame::DialogFrame(ULONG frameFlags)
    : QWidget(nullptr, Qt::Window), client_(new ClientArea(this)), sizable_((frameFlags & FCF_SIZEBORDER) != 0) {
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
  if (frameFlags & FCF_TITLEBAR) flags |= Qt::WindowTitleHint;
  if (frameFlags & FCF_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (frameFlags & FCF_MINBUTTON) flags |= Qt::WindowMinimizeButtonHint;
  if (frameFlags & FCF_MAXBUTTON) flags |= Qt::WindowMaximizeButtonHint;
  setWindowFlags(flags);
  setAttribute(Qt::WA_DeleteOnClose, false);
}

void DialogFrame::setMenuBar(QMenuBar* menu) {
  delete menu_;
  menu_ = menu;
  if (menu_) menu_->setParent(this);
  layoutParts();
}

void DialogFrame::setClientSize(QSize size) {
  const QSize frame(size.width(), size.height() + menuHeightInFrame_);
  if (sizable_) setMinimumSize(frame);
  setFrameSize(frame);
}

void DialogFrame::setFrameSize(QSize size) {
  if (!sizable_) setFixedSize(size);
  resize(size);
  layoutParts();
}

void DialogFrame::formatFrame() {
  int menuHeight = menu_ ? menu_->sizeHint().height() : 0;
  if (menuHeight == menuHeightInFrame_) return;
  QRect frame = geometry();
  int newHeight = frame.height() + menuHeight - menuHeightInFrame_;
  if (sizable_) setMinimumHeight(minimumHeight() + menuHeight - menuHeightInFrame_);
  menuHeightInFrame_ = menuHeight;
  // The lower edge stays where it is: in Qt's top-down coordinates the top
  // moves by the change in height.
  setFrameSize(QSize(frame.width(), newHeight));
  setGeometry(frame.x(), frame.y() - (newHeight - frame.height()), frame.width(), newHeight);
}

void DialogFrame::layoutParts() {
  int menuHeight = menu_ ? menuHeightInFrame_ : 0;
  if (menu_) {
    menu_->setGeometry(0, 0, width(), menuHeight);
    menu_->setVisible(menuHeight > 0);
  }
  client_->setGeometry(0, menuHeight, width(), height() - menuHeight);
}

void DialogFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutParts();
}

void DialogFrame::closeEvent(QCloseEvent* event) {
  // The system Close is a request to the window procedure, which decides.
  event->ignore();
  HWND hwnd = windowFromWidget(this);
  if (hwnd) WinSendMsg(hwnd, WM_CLOSE, nullptr, nullptr);
}

void DialogFrame::keyPressEvent(QKeyEvent* event) {
  // Keys that no control took: Enter and Escape become the dialog's OK and
  // Cancel commands, posted like a push button's.
  USHORT command = 0;
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) command = DID_OK;
  if (event->key() == Qt::Key_Escape) command = DID_CANCEL;
  HWND hwnd = windowFromWidget(this);
  if (!command || !hwnd || (event->modifiers() & ~Qt::KeypadModifier)) {
    QWidget::keyPressEvent(event);
    return;
  }
  WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(static_cast<SHORT>(command)), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
  event->accept();
}

}  // namespace pmwin
