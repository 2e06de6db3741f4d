#include "window/keyboard_filter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

#include "window/accelerators.h"
#include "platform/hooks.h"
#include "platform/pmwin.h"
#include "window/window_table.h"

namespace pmwin {
namespace {

USHORT virtualKey(int key) {
  switch (key) {
    case Qt::Key_Backspace: return VK_BACKSPACE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return: return VK_NEWLINE;
    case Qt::Key_Enter: return VK_ENTER;
    case Qt::Key_Escape: return VK_ESC;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PAGEUP;
    case Qt::Key_PageDown: return VK_PAGEDOWN;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Delete: return VK_DELETE;
    default: return 0;
  }
}

}  // namespace

QMSG charMessage(HWND focus, const QKeyEvent& key) {
  USHORT flags = KC_SCANCODE;
  USHORT character = 0;
  if (!key.text().isEmpty()) {
    flags |= KC_CHAR;
    character = key.text().at(0).unicode();
  }
  USHORT vk = virtualKey(key.key());
  if (vk) flags |= KC_VIRTUALKEY;
  if (key.modifiers() & Qt::ShiftModifier) flags |= KC_SHIFT;
  if (key.modifiers() & Qt::ControlModifier) flags |= KC_CTRL;
  if (key.modifiers() & Qt::AltModifier) flags |= KC_ALT;
  if (key.type() == QEvent::KeyRelease) flags |= KC_KEYUP;
  const auto repeat = static_cast<USHORT>(key.count() & 0xFF);
  const auto scan = static_cast<USHORT>(key.nativeScanCode() & 0xFF);
  QMSG qmsg{};
  qmsg.hwnd = focus;
  qmsg.msg = WM_CHAR;
  qmsg.mp1 = MPFROM2SHORT(static_cast<SHORT>(flags), static_cast<SHORT>(repeat | (scan << 8)));
  qmsg.mp2 = MPFROM2SHORT(static_cast<SHORT>(character), static_cast<SHORT>(vk));
  qmsg.time = static_cast<ULONG>(key.timestamp());
  return qmsg;
}

namespace {

// The WM_CHAR that stands for pointer input in the input hooks: one with no
// flags, no key and no character. Pointer input is not ours to pass as
// messages of its own, but while the hooks swallow every keystroke (keys
// are blocked) they swallow this one too, and with it the click.
QMSG pointerProbe(HWND window) {
  QMSG qmsg{};
  qmsg.hwnd = window;
  qmsg.msg = WM_CHAR;
  return qmsg;
}

bool isPointerInput(QEvent::Type type) {
  return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
         type == QEvent::MouseButtonDblClick || type == QEvent::Wheel;
}

// Qt delivers an unhandled input event to each parent of the first receiver
// in turn, passing this filter every time; the hooks must see each
// keystroke once, at its first receiver. Before a key press Qt offers it as
// a ShortcutOverride, and unless that is accepted a shortcut or mnemonic
// that matches takes the key and the press never comes: the hooks see the
// keystroke at the override, and the press that follows gets their answer.
class KeyboardFilter final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
    if (!key && !isPointerInput(type)) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    // The same event object travelling up: same address, type and time, and
    // the receiver a parent of the one before. (A new event can reuse the
    // address of an old one, so the address alone proves nothing.)
    const auto* input = static_cast<QInputEvent*>(event);
    if (event == lastEvent_ && type == lastType_ && input->timestamp() == lastTimestamp_ && lastReceiver_ &&
        widget != lastReceiver_ && widget->isAncestorOf(lastReceiver_)) {
      lastReceiver_ = widget;
      if (lastSwallowed_) event->accept();
      return lastSwallowed_;
    }
    lastEvent_ = event;
    lastType_ = type;
    lastTimestamp_ = input->timestamp();
    lastReceiver_ = widget;
    if (key) {
      lastSwallowed_ = filterKey(widget, *static_cast<QKeyEvent*>(event));
    } else {
      QMSG probe = pointerProbe(windowFromWidget(widget));
      lastSwallowed_ = callInputHooks(currentMailbox()->hab, &probe, PM_REMOVE) != FALSE;
    }
    // An accepted ShortcutOverride keeps the shortcut from taking the key.
    if (lastSwallowed_) event->accept();
    return lastSwallowed_;
  }

 private:
  bool filterKey(QWidget* widget, const QKeyEvent& key) {
    bool swallowed = false;
    if (key.type() == QEvent::KeyPress && overrideTimestamp_ == key.timestamp() && overrideKey_ == key.key() &&
        overrideModifiers_ == key.modifiers()) {
      swallowed = overrideSwallowed_;  // already offered at its override
    } else {
      QMSG qmsg = charMessage(windowFromWidget(widget), key);
      swallowed = callInputHooks(currentMailbox()->hab, &qmsg, PM_REMOVE) != FALSE;
    }
    overrideKey_ = 0;
    if (key.type() == QEvent::ShortcutOverride) {
      overrideTimestamp_ = key.timestamp();
      overrideKey_ = key.key();
      overrideModifiers_ = key.modifiers();
      overrideSwallowed_ = swallowed;
      return swallowed;
    }
    return swallowed || translateAccelerator(widget, key);
  }

  const QEvent* lastEvent_ = nullptr;
  QEvent::Type lastType_ = QEvent::None;
  quint64 lastTimestamp_ = 0;
  QPointer<QWidget> lastReceiver_;
  bool lastSwallowed_ = false;
  // The last ShortcutOverride, until its key press comes.
  quint64 overrideTimestamp_ = 0;
  int overrideKey_ = 0;
  Qt::KeyboardModifiers overrideModifiers_;
  bool overrideSwallowed_ = false;
};

}  // namespace

void installKeyboardFilter() {
  static KeyboardFilter* filter = nullptr;
  if (filter) return;
  filter = new KeyboardFilter;
  QCoreApplication::instance()->installEventFilter(filter);
}

}  // namespace pmwin
