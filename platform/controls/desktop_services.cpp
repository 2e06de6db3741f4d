// WinMessageBox, WinFileDlg and WinAlarm, and the Qt dialogs behind them.
#include "platform/desktop_services.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <cstring>

#include "controls/frame_widget.h"
#include "controls/modal_owner.h"
#include "services/debug_trace.h"
#include "window/queues.h"

using namespace pmwin;

namespace {

// Qt's QMessageBox, QFileDialog and QApplication::beep.
class QtDesktopServices final : public DesktopServices {
 public:
  ULONG messageBox(HWND owner, const std::string& text, const std::string& title, ULONG id,
                   ULONG style) override;
  void fileDialog(HWND owner, FILEDLG& dlg) override;
  void alarm(ULONG style) override;
};

DesktopServices*& installed() {
  static DesktopServices* services = nullptr;
  return services;
}

DesktopServices& services() {
  static QtDesktopServices qtServices;
  return installed() ? *installed() : qtServices;
}

}  // namespace

DesktopServices* setDesktopServices(DesktopServices* newServices) {
  DesktopServices* previous = installed();
  installed() = newServices;
  return previous;
}

ULONG QtDesktopServices::messageBox(HWND owner, const std::string& text, const std::string& title, ULONG /*id*/,
                                    ULONG style) {
  QMessageBox box;
  keepAbove(&box, frameWidgetOf(owner));
  box.setWindowTitle(QString::fromUtf8(title));
  box.setText(QString::fromUtf8(text));
  switch (style & MB_ICONMASK) {
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
  }
  struct Button {
    QMessageBox::StandardButton qt;
    ULONG id;
  };
  std::vector<Button> buttons;
  switch (style & MB_BUTTONMASK) {
    case MB_OKCANCEL: buttons = {{QMessageBox::Ok, MBID_OK}, {QMessageBox::Cancel, MBID_CANCEL}}; break;
    case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, MBID_RETRY}, {QMessageBox::Cancel, MBID_CANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
      buttons = {{QMessageBox::Abort, MBID_ABORT}, {QMessageBox::Retry, MBID_RETRY}, {QMessageBox::Ignore, MBID_IGNORE}};
      break;
    case MB_YESNO: buttons = {{QMessageBox::Yes, MBID_YES}, {QMessageBox::No, MBID_NO}}; break;
    case MB_YESNOCANCEL:
      buttons = {{QMessageBox::Yes, MBID_YES}, {QMessageBox::No, MBID_NO}, {QMessageBox::Cancel, MBID_CANCEL}};
      break;
    case MB_CANCEL: buttons = {{QMessageBox::Cancel, MBID_CANCEL}}; break;
    default: buttons = {{QMessageBox::Ok, MBID_OK}}; break;
  }
  QMessageBox::StandardButtons standard;
  for (const Button& button : buttons) standard |= button.qt;
  box.setStandardButtons(standard);
  box.setDefaultButton(buttons.front().qt);
  const int pressed = box.exec();
  for (const Button& button : buttons) {
    if (pressed == button.qt) return button.id;
  }
  // Closed without a button: the box's cancel, or its only button.
  for (const Button& button : buttons) {
    if (button.id == MBID_CANCEL) return MBID_CANCEL;
  }
  return buttons.size() == 1 ? buttons.front().id : MBID_ERROR;
}

void QtDesktopServices::fileDialog(HWND owner, FILEDLG& dlg) {
  const bool saving = (dlg.fl & FDS_SAVEAS_DIALOG) != 0;
  QFileDialog dialog;
  keepAbove(&dialog, frameWidgetOf(owner));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setWindowTitle(dlg.pszTitle ? QString::fromUtf8(dlg.pszTitle) : (saving ? "Save As" : "Open"));
  if (dlg.pszOKButton) dialog.setLabelText(QFileDialog::Accept, QString::fromUtf8(dlg.pszOKButton));
  // The full-name field holds a mask ("*.lnz") or a name to start from.
  const QString start = QString::fromUtf8(dlg.szFullFile, static_cast<int>(strnlen(dlg.szFullFile, CCHMAXPATH)));
  dialog.setDirectory(QDir::current());
  if (start.contains(u'*') || start.contains(u'?')) {
    dialog.setNameFilter(start);
  } else if (!start.isEmpty()) {
    dialog.selectFile(start);
  }
  dlg.lReturn = DID_CANCEL;
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QByteArray chosen = QDir::toNativeSeparators(dialog.selectedFiles().first()).toUtf8();
  if (static_cast<std::size_t>(chosen.size()) >= CCHMAXPATH) {
    dlg.lSRC = FDS_ERR_PATH_TOO_LONG;
    return;
  }
  std::memcpy(dlg.szFullFile, chosen.constData(), static_cast<std::size_t>(chosen.size()) + 1);
  dlg.lReturn = DID_OK;
}

void QtDesktopServices::alarm(ULONG /*style*/) { QApplication::beep(); }

ULONG WinMessageBox(HWND /*parent*/, HWND owner, const char* text, const char* title, ULONG id, ULONG style) {
  if (!isGuiThread()) {
    return callOnGuiThread(MBID_ERROR, [&] { return WinMessageBox(HWND_DESKTOP, owner, text, title, id, style); });
  }
  // The owner takes no input while the box is up.
  OwnerDisabled ownerDisabled(owner);
  return services().messageBox(owner, text ? text : "", title ? title : "", id, style);
}

HWND WinFileDlg(HWND /*parent*/, HWND owner, FILEDLG* dlg) {
  if (!dlg || dlg->cbSize != sizeof(FILEDLG) || !(dlg->fl & (FDS_OPEN_DIALOG | FDS_SAVEAS_DIALOG))) {
    PLATFORM_TRACE(kTraceDialogs, "WinFileDlg: %s",
                   !dlg                             ? "no FILEDLG"
                   : dlg->cbSize != sizeof(FILEDLG) ? "cbSize is not sizeof(FILEDLG)"
                                                    : "neither FDS_OPEN_DIALOG nor FDS_SAVEAS_DIALOG");
    return NULLHANDLE;
  }
  if (!isGuiThread()) return callOnGuiThread(HWND{NULLHANDLE}, [&] { return WinFileDlg(HWND_DESKTOP, owner, dlg); });
  dlg->lSRC = FDS_SUCCESSFUL;
  {
    OwnerDisabled ownerDisabled(owner);
    services().fileDialog(owner, *dlg);
  }
  // The dialog is gone by now; its result is in the record. The desktop
  // handle stands for "the dialog ran".
  return HWND_DESKTOP;
}

BOOL WinAlarm(HWND /*desktop*/, ULONG style) {
  services().alarm(style);
  return TRUE;
}
