// Position, size, visibility, focus and text of windows, in desktop
// coordinates: origin at the lower-left corner of the screen (for
// top-level frames) or of the parent's client area (for controls), y
// growing upward.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <algorithm>
#include <cstring>
#include <functional>

#include "controls/frame_widget.h"
#include "controls/mnemonic.h"
#include "platform/pmwin.h"
#include "window/window_table.h"
#include "services/debug_trace.h"

using namespace pmwin;

namespace {

// Runs `work` on the GUI thread with the live record and widget of `hwnd`.
// FALSE when the window is unknown, has no widget or is gone by the time
// the GUI thread gets to it; `call` names the call in the trace.
BOOL withWidget(const char* call, HWND hwnd, const std::function<void(WindowRecord&, QWidget&)>& work) {
  bool ran = false;
  if (findWindow(hwnd)) {
    runOnGuiThread([&] {
      auto record = findWindow(hwnd);
      if (!record || !record->widget) return;
      work(*record, *record->widget);
      ran = true;
    });
  }
  if (!ran) PLATFORM_TRACE(kTraceWindows, "%s(%#lx): no such window on the screen", call, hwnd);
  return ran ? TRUE : FALSE;
}

ClientArea* clientAreaOf(const QWidget& widget) { return dynamic_cast<ClientArea*>(widget.parentWidget()); }

// Lower-left corner of the widget relative to its parent, y upward.
POINTL positionOf(const QWidget& widget) {
  if (widget.isWindow()) {
    // The window's own area, without the window manager's decoration,
    // whose size is not known before the window is first shown.
    const QRect desktop = desktopRect();
    const QRect area = widget.geometry();
    return {area.x() - desktop.x(), desktop.y() + desktop.height() - (area.y() + area.height())};
  }
  if (ClientArea* client = clientAreaOf(widget)) return {widget.x(), client->bottomOf(&widget)};
  const int parentHeight = widget.parentWidget() ? widget.parentWidget()->height() : 0;
  return {widget.x(), parentHeight - widget.y() - widget.height()};
}

void moveTo(QWidget& widget, LONG x, LONG y) {
  if (widget.isWindow()) {
    const QRect desktop = desktopRect();
    widget.setGeometry(desktop.x() + x, desktop.y() + desktop.height() - y - widget.height(), widget.width(),
                       widget.height());
  } else if (ClientArea* client = clientAreaOf(widget)) {
    client->place(&widget, x, y, widget.width(), widget.height());
  } else {
    const int parentHeight = widget.parentWidget() ? widget.parentWidget()->height() : 0;
    widget.move(x, parentHeight - y - widget.height());
  }
}

void resizeTo(QWidget& widget, LONG cx, LONG cy) {
  // Sizing keeps the lower-left corner in place, as y grows upward.
  const POINTL corner = positionOf(widget);
  const QSize size(std::max<LONG>(cx, 0), std::max<LONG>(cy, 0));
  if (auto* frame = dynamic_cast<DialogFrame*>(&widget)) {
    frame->setFrameSize(size);
  } else if (ClientArea* client = clientAreaOf(widget)) {
    client->place(&widget, corner.x, corner.y, size.width(), size.height());
  } else {
    widget.resize(size);
  }
  moveTo(widget, corner.x, corner.y);
}

// "&" marks the mnemonic in Qt texts; "&&" is a literal ampersand.
QString templateText(const QString& text) {
  QString result;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size() && text[i + 1] == u'&') {
      result += u'&';
      ++i;
    } else if (text[i] == u'&') {
      result += u'~';
    } else {
      result += text[i];
    }
  }
  return result;
}

}  // namespace

BOOL WinQueryWindowRect(HWND hwnd, RECTL* rect) {
  if (!rect) return FALSE;
  if (hwnd == HWND_DESKTOP) {
    const QRect desktop = desktopRect();
    *rect = RECTL{0, 0, desktop.width(), desktop.height()};
    return TRUE;
  }
  return withWidget(__func__, hwnd, [&](WindowRecord&, QWidget& widget) {
    *rect = RECTL{0, 0, widget.width(), widget.height()};
  });
}

BOOL WinQueryWindowPos(HWND hwnd, SWP* swp) {
  if (!swp) return FALSE;
  return withWidget(__func__, hwnd, [&](WindowRecord&, QWidget& widget) {
    const POINTL corner = positionOf(widget);
    const ULONG shown = widget.isVisible() ? SWP_SHOW : SWP_HIDE;
    *swp = SWP{shown, widget.height(), widget.width(), corner.y, corner.x, NULLHANDLE, hwnd};
  });
}

BOOL WinSetWindowPos(HWND hwnd, HWND /*insertBehind*/, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
  return withWidget(__func__, hwnd, [&](WindowRecord&, QWidget& widget) {
    if (fl & SWP_SIZE) resizeTo(widget, cx, cy);
    if (fl & SWP_MOVE) moveTo(widget, x, y);
    if (fl & SWP_SHOW) widget.show();
    if (fl & SWP_HIDE) widget.hide();
    if (fl & SWP_ACTIVATE) {
      widget.window()->raise();
      widget.window()->activateWindow();
    }
  });
}

BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT value) {
  auto record = findWindow(hwnd);
  if (!record) return FALSE;
  switch (index) {
    case QWS_XRESTORE:
      record->xRestore = value;
      return TRUE;
    case QWS_YRESTORE:
      record->yRestore = value;
      return TRUE;
    case QWS_ID:
      record->id = value;
      return TRUE;
    default:
      return FALSE;
  }
}

USHORT WinQueryWindowUShort(HWND hwnd, LONG index) {
  auto record = findWindow(hwnd);
  if (!record) return 0;
  switch (index) {
    case QWS_XRESTORE:
      return record->xRestore;
    case QWS_YRESTORE:
      return record->yRestore;
    case QWS_ID:
      return record->id;
    default:
      return 0;
  }
}

BOOL WinShowWindow(HWND hwnd, BOOL show) {
  return withWidget(__func__, hwnd, [&](WindowRecord&, QWidget& widget) { widget.setVisible(show != FALSE); });
}

BOOL WinIsWindowVisible(HWND hwnd) {
  bool visible = false;
  withWidget(__func__, hwnd, [&](WindowRecord&, QWidget& widget) { visible = widget.isVisible(); });
  return visible ? TRUE : FALSE;
}

BOOL WinEnableWindow(HWND hwnd, BOOL enable) {
  return withWidget(__func__, hwnd, [&](WindowRecord&, QWidget& widget) { widget.setEnabled(enable != FALSE); });
}

BOOL WinIsWindowEnabled(HWND hwnd) {
  bool enabled = false;
  withWidget(__func__, hwnd, [&](WindowRecord&, QWidget& widget) { enabled = widget.isEnabled(); });
  return enabled ? TRUE : FALSE;
}

BOOL WinSetFocus(HWND /*desktop*/, HWND hwnd) {
  return withWidget(__func__, hwnd, [&](WindowRecord&, QWidget& widget) {
    // The focus goes with the activation of the window it is in.
    QWidget* window = widget.window();
    if (!window->isActiveWindow()) window->activateWindow();
    widget.setFocus(Qt::OtherFocusReason);
  });
}

HWND WinQueryFocus(HWND /*desktop*/) {
  HWND focus = NULLHANDLE;
  runOnGuiThread([&] { focus = windowFromWidget(QApplication::focusWidget()); });
  return focus;
}

BOOL WinSetWindowText(HWND hwnd, const char* text) {
  const QString qtext = QString::fromUtf8(text ? text : "");
  bool set = false;
  withWidget(__func__, hwnd, [&](WindowRecord& record, QWidget& widget) {
    if (record.kind == WindowKind::Frame) {
      widget.setWindowTitle(qtext);
      set = true;
    } else if (auto* label = dynamic_cast<QLabel*>(&widget)) {
      label->setText(qtext);
      set = true;
    } else if (auto* button = dynamic_cast<QAbstractButton*>(&widget)) {
      button->setText(mnemonicText(text ? text : ""));
      set = true;
    }
  });
  return set ? TRUE : FALSE;
}

LONG WinQueryWindowText(HWND hwnd, LONG size, char* buffer) {
  if (!buffer || size <= 0) return 0;
  QByteArray text;
  withWidget(__func__, hwnd, [&](WindowRecord& record, QWidget& widget) {
    if (record.kind == WindowKind::Frame) {
      text = widget.windowTitle().toUtf8();
    } else if (auto* label = dynamic_cast<QLabel*>(&widget)) {
      text = label->text().toUtf8();
    } else if (auto* button = dynamic_cast<QAbstractButton*>(&widget)) {
      text = templateText(button->text()).toUtf8();
    }
  });
  const auto length = std::min<qsizetype>(text.size(), size - 1);
  std::memcpy(buffer, text.constData(), static_cast<std::size_t>(length));
  buffer[length] = '\0';
  return static_cast<LONG>(length);
}
