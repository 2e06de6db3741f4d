// Numeric spin buttons.
//
// Notifications, sent to the owner as WM_CONTROL (id, code):
//   SPBN_CHANGE    the value changed by the user (typing or spinning);
//   SPBN_ENDSPIN   a spin ended: the arrow key or mouse button that spun
//                  the value was released, or a wheel turn was taken; or
//                  Enter took the typed text as the value;
//   SPBN_KILLFOCUS the focus left the spin button (typed text has been
//                  taken as the value first).
// Values set by messages are not notified: the program knows them already.
//
// The whole text is selected whenever the focus comes in (by a program, Tab
// or a click) and whenever a message sets the value of the spin button that
// has the focus, so that what is typed next replaces the value instead of
// being put into the middle of it ("-50" typed before "0" is "0-50", refused
// down to "050").
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>

#include "controls/controls.h"
#include "platform/pmwin.h"

namespace pmwin {
namespace {

class SpinButton final : public QSpinBox {
 public:
  explicit SpinButton(QWidget* parent) : QSpinBox(parent) {
    setRange(0, 0);
    connect(this, &QSpinBox::valueChanged, this, [this] {
      if (!quiet_) notifyOwner(windowFromWidget(this), SPBN_CHANGE);
    });
    // A click in the text arrives there after the focus, and would put the
    // cursor where it landed.
    lineEdit()->installEventFilter(this);
  }

  void setLimits(LONG lower, LONG upper) {
    Quiet quiet(*this);
    setRange(lower, upper);
  }

  bool setCurrentValue(LONG value) {
    Quiet quiet(*this);
    setValue(value);
    if (hasFocus()) selectAll();
    return value >= minimum() && value <= maximum();
  }

  void setTextLimit(int limit) { lineEdit()->setMaxLength(limit); }

  bool queryValue(USHORT mode, LONG* out) {
    QString text = this->text();
    int position = 0;
    const bool acceptable = validate(text, position) == QValidator::Acceptable;
    LONG result = value();
    if (mode == SPBQ_DONOTUPDATE) {
      if (acceptable) result = valueFromText(text);
    } else if (mode == SPBQ_ALWAYSUPDATE || acceptable) {
      // Takes the typed text as the value; text that is not a value in the
      // limits is put back to the last value.
      interpretText();
      result = value();
    }
    if (out) *out = result;
    return acceptable;
  }

 protected:
  void focusInEvent(QFocusEvent* event) override {
    QSpinBox::focusInEvent(event);
    // Focus that only comes back (the window active again, a menu closed)
    // finds the text as it was left.
    const bool comingBack = leftForAWhile_ && isComingBack(event->reason());
    leftForAWhile_ = false;
    if (comingBack) return;
    selectAll();
    selectOnClick_ = event->reason() == Qt::MouseFocusReason;
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // The click that brought the focus selects the whole text when it ends,
    // unless it dragged a selection of its own.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease && selectOnClick_) {
      const bool handled = QSpinBox::eventFilter(watched, event);
      selectOnClick_ = false;
      if (!lineEdit()->hasSelectedText()) selectAll();
      return handled;
    }
    return QSpinBox::eventFilter(watched, event);
  }

  void keyPressEvent(QKeyEvent* event) override {
    // Enter takes the typed text as the value, as leaving does, and tells
    // the owner so; the key then goes on to the dialog, whose procedure
    // decides what Enter does there.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
      QSpinBox::keyPressEvent(event);
      return;
    }
    const int before = value();
    {
      // Qt reports the value as changed even when it is the same.
      Quiet quiet(*this);
      QSpinBox::keyPressEvent(event);
    }
    const HWND hwnd = windowFromWidget(this);
    if (value() != before) notifyOwner(hwnd, SPBN_CHANGE);
    notifyOwner(hwnd, SPBN_ENDSPIN);
  }

  void stepBy(int steps) override {
    QSpinBox::stepBy(steps);
    spun_ = true;
  }

  void keyReleaseEvent(QKeyEvent* event) override {
    QSpinBox::keyReleaseEvent(event);
    if (!event->isAutoRepeat()) endSpin();
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    QSpinBox::mouseReleaseEvent(event);
    // A click on the arrows brought the focus; the next click in the text
    // places the cursor.
    selectOnClick_ = false;
    endSpin();
  }

  void wheelEvent(QWheelEvent* event) override {
    QSpinBox::wheelEvent(event);
    endSpin();
  }

  void focusOutEvent(QFocusEvent* event) override {
    leftForAWhile_ = isComingBack(event->reason());
    const HWND hwnd = windowFromWidget(this);
    QSpinBox::focusOutEvent(event);
    endSpin();
    notifyOwner(hwnd, SPBN_KILLFOCUS);
  }

 private:
  // Blocks SPBN_CHANGE while a message sets the value.
  struct Quiet {
    explicit Quiet(SpinButton& spin) : spin_(spin), was_(spin.quiet_) { spin_.quiet_ = true; }
    ~Quiet() { spin_.quiet_ = was_; }
    SpinButton& spin_;
    bool was_;
  };

  // The reasons for which the focus leaves a window or goes to a menu, and
  // comes back to where it was.
  static bool isComingBack(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
  }

  void endSpin() {
    if (!spun_) return;
    spun_ = false;
    notifyOwner(windowFromWidget(this), SPBN_ENDSPIN);
  }

  bool quiet_ = false;
  bool spun_ = false;
  bool selectOnClick_ = false;
  bool leftForAWhile_ = false;
};

MRESULT spinButtonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto record = findWindow(hwnd);
  auto* spin = record ? dynamic_cast<SpinButton*>(record->widget.data()) : nullptr;
  if (!spin) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case SPBM_SETLIMITS:
      spin->setLimits(LONGFROMMP(mp2), LONGFROMMP(mp1));
      return MRFROMLONG(TRUE);
    case SPBM_SETCURRENTVALUE:
      return MRFROMLONG(spin->setCurrentValue(LONGFROMMP(mp1)) ? TRUE : FALSE);
    case SPBM_SETTEXTLIMIT:
      spin->setTextLimit(static_cast<USHORT>(SHORT1FROMMP(mp1)));
      return MRFROMLONG(TRUE);
    case SPBM_QUERYVALUE: {
      const auto mode = static_cast<USHORT>(SHORT2FROMMP(mp2));
      return MRFROMLONG(spin->queryValue(mode, static_cast<LONG*>(PVOIDFROMMP(mp1))) ? TRUE : FALSE);
    }
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

ControlParts makeSpinButton(const ControlTemplate& control, QWidget* parent) {
  auto* spin = new SpinButton(parent);
  spin->setWrapping((control.style & SPBS_WRAP) != 0);
  spin->setFocusPolicy(Qt::StrongFocus);
  return {spin, WindowKind::SpinButton, spinButtonProc};
}

}  // namespace pmwin
