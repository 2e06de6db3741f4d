// Numeric spin buttons.
//
// Notifications, sent to the owner as WM_CONTROL (id, code):
//   SPBN_CHANGE    the value changed by the user (typing or spinning);
//   SPBN_ENDSPIN   a spin ended: the arrow key or mouse button that spun
//                  the value was released, or a wheel turn was taken;
//   SPBN_KILLFOCUS the focus left the spin button (typed text has been
//                  taken as the value first).
// Values set by messages are not notified: the program knows them already.
#include <QKeyEvent>
#include <QLineEdit>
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
  }

  void setLimits(LONG lower, LONG upper) {
    Quiet quiet(*this);
    setRange(lower, upper);
  }

  bool setCurrentValue(LONG value) {
    Quiet quiet(*this);
    setValue(value);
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
    endSpin();
  }

  void wheelEvent(QWheelEvent* event) override {
    QSpinBox::wheelEvent(event);
    endSpin();
  }

  void focusOutEvent(QFocusEvent* event) override {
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

  void endSpin() {
    if (!spun_) return;
    spun_ = false;
    notifyOwner(windowFromWidget(this), SPBN_ENDSPIN);
  }

  bool quiet_ = false;
  bool spun_ = false;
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

ControlParts makeSpinButton(const ControlTemplate& /*control*/, QWidget* parent) {
  auto* spin = new SpinButton(parent);
  spin->setFocusPolicy(Qt::StrongFocus);
  return {spin, WindowKind::SpinButton, spinButtonProc};
}

}  // namespace pmwin
