// Push buttons: a click is posted to the owner as WM_COMMAND with the
// button's id.
#include <QPushButton>

#include "controls/controls.h"
#include "controls/mnemonic.h"
#include "platform/pmwin.h"

namespace pmwin {
namespace {

MRESULT pushButtonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

ControlParts makePushButton(const ControlTemplate& control, QWidget* parent) {
  auto* button = new QPushButton(mnemonicText(control.text), parent);
  button->setAutoDefault(false);
  QObject::connect(button, &QPushButton::clicked, button, [button] {
    HWND hwnd = windowFromWidget(button);
    auto record = findWindow(hwnd);
    if (!record) return;
    WinPostMsg(record->owner, WM_COMMAND, MPFROMSHORT(static_cast<SHORT>(record->id)),
               MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
  });
  return {button, WindowKind::PushButton, pushButtonProc};
}

}  // namespace pmwin
