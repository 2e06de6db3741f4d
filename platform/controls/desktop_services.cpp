// WinMessageBox, WinFileDlg and WinAlarm, and the Qt dialogs behind them.
#include "platform/desktop_services.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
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

// Null means that no replacement is installed. The reference lets setDesktopServices assign the
// pointer kept in here.
DesktopServices*& installed() {
  static DesktopServices* services = nullptr;
  return services;
}

// Looks the choice up afresh on each call, so a replacement counts from the next call on, and
// setting it back to null returns to Qt's dialogs.
DesktopServices& services() {
  static QtDesktopServices qtServices;
  return installed() ? *installed() : qtServices;
}

}  // namespace

// Reads the extension from the last parentheses of a file type: "Lens (*.lnz)" gives "lnz". A type
// with no single plain extension gives "": "(*.jpg *.png)" leaves "jpg *.png", which the last test
// refuses for its blank and star, and "(*.tar.gz)" fails there for its second dot.
std::string defaultExtensionOf(const char* fileType) {
  if (!fileType) return "";
  const std::string type = fileType;
  const std::size_t open = type.rfind('(');
  const std::size_t close = type.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return "";
  const std::string mask = type.substr(open + 1, close - open - 1);
  // At least one character must follow "*.", so "(*.)" gives no extension.
  if (mask.size() < 3 || mask.compare(0, 2, "*.") != 0) return "";
  const std::string extension = mask.substr(2);
  return extension.find_first_of("*?. ") == std::string::npos ? extension : "";
}

// Only a dot after the last slash counts as the name's own: "/a.b/pic" with "lnz" becomes
// "/a.b/pic.lnz", while "/a/pic.txt" stays. A name that ends in a dot also counts as having one.
std::string withDefaultExtension(const std::string& name, const std::string& extension) {
  const std::size_t slash = name.rfind('/');
  const std::size_t dot = name.rfind('.');
  const bool hasDot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return extension.empty() || hasDot ? name : name + "." + extension;
}

// Returns the replaced pointer, null if Qt's services were in use, so that a caller can put it
// back later. The object is not owned here and must outlive its use.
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
  // One table serves three ends: which buttons the box shows, which is the default (the first) and
  // which id the pressed one returns.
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
    // Any other style gets a lone OK, so the list is never empty and front() below is valid.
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
  // Yes/No and Abort/Retry/Ignore have neither a cancel nor a single button, so they end here with
  // MBID_ERROR.
  return buttons.size() == 1 ? buttons.front().id : MBID_ERROR;
}

void QtDesktopServices::fileDialog(HWND owner, FILEDLG& dlg) {
  const bool saving = (dlg.fl & FDS_SAVEAS_DIALOG) != 0;
  QFileDialog dialog;
  keepAbove(&dialog, frameWidgetOf(owner));
  // Qt wants this option set before the dialog's other properties.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setWindowTitle(dlg.pszTitle ? QString::fromUtf8(dlg.pszTitle) : (saving ? "Save As" : "Open"));
  if (dlg.pszOKButton) dialog.setLabelText(QFileDialog::Accept, QString::fromUtf8(dlg.pszOKButton));
  // The full-name field holds a mask ("*.lnz") or a name to start from,
  // after the folder to start in.
  const QString start = QString::fromUtf8(dlg.szFullFile, static_cast<int>(strnlen(dlg.szFullFile, CCHMAXPATH)));
  // A relative start is resolved against the current folder: "*.lnz" gives that folder and the
  // leaf "*.lnz".
  const QFileInfo startAt(QDir::current(), start);
  dialog.setDirectory(start.isEmpty() ? QDir::currentPath() : startAt.absolutePath());
  const QString leaf = start.isEmpty() ? QString() : startAt.fileName();
  const bool isMask = leaf.contains(u'*') || leaf.contains(u'?');
  // A given file type wins over a mask in the name; the mask is then used neither as filter nor as
  // file name.
  if (dlg.pszIType) {
    dialog.setNameFilter(QString::fromUtf8(dlg.pszIType));
  } else if (isMask) {
    dialog.setNameFilter(leaf);
  }
  if (!isMask && !leaf.isEmpty()) dialog.selectFile(leaf);
  // Qt's dialog adds the suffix before it asks about replacing a file, so
  // the question names the file that would be replaced.
  if (saving) dialog.setDefaultSuffix(QString::fromStdString(defaultExtensionOf(dlg.pszIType)));
  // Set first, so that both early returns below report a cancel; a path that is too long is told
  // apart by lSRC.
  dlg.lReturn = DID_CANCEL;
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QByteArray chosen = QDir::toNativeSeparators(dialog.selectedFiles().first()).toUtf8();
  // Counts UTF-8 bytes, not characters, and keeps one for the closing zero: the longest path that
  // fits has CCHMAXPATH - 1 bytes. A longer one leaves szFullFile as it was.
  if (static_cast<std::size_t>(chosen.size()) >= CCHMAXPATH) {
    dlg.lSRC = FDS_ERR_PATH_TOO_LONG;
    return;
  }
  // The extra byte is the zero that QByteArray keeps after its data.
  std::memcpy(dlg.szFullFile, chosen.constData(), static_cast<std::size_t>(chosen.size()) + 1);
  dlg.lReturn = DID_OK;
}

// Every alarm style sounds the same.
void QtDesktopServices::alarm(ULONG /*style*/) { QApplication::beep(); }

ULONG WinMessageBox(HWND /*parent*/, HWND owner, const char* text, const char* title, ULONG id, ULONG style) {
  if (!isGuiThread()) {
    return callOnGuiThread(MBID_ERROR, [&] { return WinMessageBox(HWND_DESKTOP, owner, text, title, id, style); });
  }
  // The owner takes no input while the box is up.
  OwnerDisabled ownerDisabled(owner);
  // A std::string must not be made from null, so a missing text or title becomes an empty one.
  return services().messageBox(owner, text ? text : "", title ? title : "", id, style);
}

HWND WinFileDlg(HWND /*parent*/, HWND owner, FILEDLG* dlg) {
  // The null test comes first because the others read the record. A refused record is left
  // untouched, lReturn included, so the caller must look at the returned handle before the fields.
  if (!dlg || dlg->cbSize != sizeof(FILEDLG) || !(dlg->fl & (FDS_OPEN_DIALOG | FDS_SAVEAS_DIALOG))) {
    PLATFORM_TRACE(kTraceDialogs, "WinFileDlg: %s",
                   !dlg                             ? "no FILEDLG"
                   : dlg->cbSize != sizeof(FILEDLG) ? "cbSize is not sizeof(FILEDLG)"
                                                    : "neither FDS_OPEN_DIALOG nor FDS_SAVEAS_DIALOG");
    return NULLHANDLE;
  }
  if (!isGuiThread()) return callOnGuiThread(HWND{NULLHANDLE}, [&] { return WinFileDlg(HWND_DESKTOP, owner, dlg); });
  // Clears what an earlier use of the same record may have left.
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
