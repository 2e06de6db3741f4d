// Static controls: text labels (SS_TEXT) and filled rectangles
// (SS_FGNDRECT), which paint through their window procedure so that a
// program can subclass one and draw in it.
#include <QLabel>

#include "controls/controls.h"
#include "window/painting.h"
#include "platform/pmwin.h"

namespace pmwin {
namespace {

MRESULT staticTextProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// A foreground rectangle is filled with the foreground colour.
MRESULT staticFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT) {
    RECTL rect{};
    HPS hps = WinBeginPaint(hwnd, nullptr, &rect);
    if (hps) {
      WinFillRect(hps, &rect, CLR_NEUTRAL);
      WinEndPaint(hps);
    }
    return nullptr;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

Qt::Alignment alignmentOf(ULONG style) {
  Qt::Alignment alignment;
  if (style & DT_CENTER) {
    alignment |= Qt::AlignHCenter;
  } else if (style & DT_RIGHT) {
    alignment |= Qt::AlignRight;
  } else {
    alignment |= Qt::AlignLeft;
  }
  if (style & DT_VCENTER) {
    alignment |= Qt::AlignVCenter;
  } else if (style & DT_BOTTOM) {
    alignment |= Qt::AlignBottom;
  } else {
    alignment |= Qt::AlignTop;
  }
  return alignment;
}

}  // namespace

ControlParts makeStatic(const ControlTemplate& control, QWidget* parent) {
  if ((control.style & 0xFF) == SS_FGNDRECT) {
    auto* widget = new PaintedWidget(parent);
    widget->setFocusPolicy((control.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::NoFocus);
    return {widget, WindowKind::StaticFrame, staticFrameProc};
  }
  // Label text is shown as written: no mnemonic, no rich text.
  auto* label = new QLabel(QString::fromUtf8(control.text), parent);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(alignmentOf(control.style));
  label->setFocusPolicy(Qt::NoFocus);
  return {label, WindowKind::StaticText, staticTextProc};
}

}  // namespace pmwin
