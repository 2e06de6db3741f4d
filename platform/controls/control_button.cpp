// Buttons. A push button's click is posted to the owner as WM_COMMAND with
// the button's id. A check box (BS_AUTOCHECKBOX) checks and clears itself
// when clicked and tells nobody: its dialog reads it with BM_QUERYCHECK when
// it needs the state.
#include <QCheckBox>
#include <QPushButton>

#include "controls/controls.h"
#include "controls/mnemonic.h"
#include "platform/pmwin.h"

namespace pmwin {
namespace {

MRESULT pushButtonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return WinDefWindowProc(hwnd, msg, mp1, mp2); }

MRESULT checkBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto record = findWindow(hwnd);
  auto* box = record ? qobject_cast<QCheckBox*>(record->widget.data()) : nullptr;
  if (!box) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case BM_QUERYCHECK: return MRFROMLONG(box->isChecked() ? 1 : 0);
    case BM_SETCHECK: {
      const bool was = box->isChecked();
      box->setChecked(SHORT1FROMMP(mp1) != 0);
      return MRFROMLONG(was ? 1 : 0);
    }
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

ControlParts makePushButton(const ControlTemplate& control, QWidget* parent) {
  if ((control.style & 0xF) == BS_AUTOCHECKBOX)
    return {new QCheckBox(mnemonicText(control.text), parent), WindowKind::CheckBox, checkBoxProc};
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
