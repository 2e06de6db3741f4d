// Dialogs from templates: loading, the modal loop, dismissal and the
// default dialog procedure.
#include <QApplication>
#include <QEventLoop>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPalette>

#include "controls/controls.h"
#include "controls/dialog_units.h"
#include "controls/frame_widget.h"
#include "controls/modal_owner.h"
#include "platform/pmwin.h"
#include "controls/pointers.h"
#include "platform/resources.h"
#include "window/window_table.h"
#include "services/debug_trace.h"

namespace pmwin {

void notifyOwner(HWND hwnd, USHORT code) {
  auto record = findWindow(hwnd);
  if (!record) return;
  HWND owner = record->owner;
  USHORT id = record->id;
  record.reset();
  WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(static_cast<SHORT>(id), static_cast<SHORT>(code)), MPFROMHWND(hwnd));
}

namespace {

// Texts in a fixed-pitch font are laid out as columns, so every printable
// character must advance the same distance. Qt's fixedPitch() flag is no
// witness of that: it reads what the font database says about the face, and
// faces that do line up (Noto Sans Mono, to which fontconfig maps "Monospace"
// on many desktops) report false. So the advances themselves are measured.
bool advancesAreEqual(const QFont& font) {
  const QFontMetrics metrics(font);
  const int advance = metrics.horizontalAdvance(QLatin1Char(' '));
  for (char c = '!'; c <= '~'; ++c) {
    if (metrics.horizontalAdvance(QLatin1Char(c)) != advance) return false;
  }
  return true;
}

// The machine's monospace face, unless it fails to line up columns; then a
// face that does. DejaVu Sans Mono is installed with the program, so the last
// choice is always there.
QFont columnFont(const QFont& base, int points) {
  QFont font(base);
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  font.setPointSize(points);
  for (const QString& family : {QStringLiteral("Monospace"),
                                QFontDatabase::systemFont(QFontDatabase::FixedFont).family(),
                                QStringLiteral("DejaVu Sans Mono")}) {
    font.setFamily(family);
    if (advancesAreEqual(font)) return font;
  }
  return font;
}

// "10.System Monospaced": the point size, a dot, the face name. Faces that
// name a monospaced system font become a fixed-pitch font whose characters
// all advance alike.
QFont fontFromNameSize(const std::string& nameSize, const QFont& base) {
  QString text = QString::fromUtf8(nameSize);
  int dot = text.indexOf(u'.');
  if (dot <= 0) return base;
  bool ok = false;
  int points = text.left(dot).toInt(&ok);
  QString face = text.mid(dot + 1).trimmed();
  if (!ok || points <= 0 || face.isEmpty()) return base;
  if (face.contains(QStringLiteral("Monospaced"), Qt::CaseInsensitive) ||
      face.compare(QStringLiteral("Courier"), Qt::CaseInsensitive) == 0) {
    return columnFont(base, points);
  }
  QFont font(base);
  font.setFamily(face);
  font.setPointSize(points);
  return font;
}

}  // namespace

void applyPresParams(QWidget* widget, const std::vector<PresParam>& params) {
  for (const PresParam& param : params) {
    if (param.id == PP_FOREGROUNDCOLOR) {
      QPalette palette = widget->palette();
      QColor color((param.rgb >> 16) & 0xFF, (param.rgb >> 8) & 0xFF, param.rgb & 0xFF);
      palette.setColor(QPalette::WindowText, color);
      palette.setColor(QPalette::Text, color);
      palette.setColor(QPalette::ButtonText, color);
      widget->setPalette(palette);
    } else if (param.id == PP_BACKGROUNDCOLOR) {
      QPalette palette = widget->palette();
      palette.setColor(QPalette::Window, QColor((param.rgb >> 16) & 0xFF, (param.rgb >> 8) & 0xFF, param.rgb & 0xFF));
      widget->setPalette(palette);
      widget->setAutoFillBackground(true);
    } else if (param.id == PP_FONTNAMESIZE) {
      widget->setFont(fontFromNameSize(param.text, widget->font()));
    }
  }
}

namespace {

HWND createControl(HWND dialog, ClientArea* client, const ControlTemplate& control, const DialogUnits& units) {
  ControlParts parts{};
  switch (control.windowClass) {
    case ControlClass::Static: parts = makeStatic(control, client); break;
    case ControlClass::Button: parts = makePushButton(control, client); break;
    case ControlClass::SpinButton: parts = makeSpinButton(control, client); break;
    case ControlClass::ListBox: parts = makeListBox(control, client); break;
  }
  parts.widget->setFont(dialogFont());
  applyPresParams(parts.widget, control.presParams);
  client->place(parts.widget, units.toPixelsX(control.x), units.toPixelsY(control.y), units.toPixelsX(control.cx),
                units.toPixelsY(control.cy));
  parts.widget->setVisible((control.style & WS_VISIBLE) != 0);
  parts.widget->setEnabled((control.style & WS_DISABLED) == 0);
  if (!(control.style & WS_TABSTOP) && parts.widget->focusPolicy() != Qt::NoFocus) {
    parts.widget->setFocusPolicy(Qt::ClickFocus);
  }

  return createWindow({.id = control.id,
                       .parent = dialog,
                       .owner = dialog,
                       .style = control.style,
                       .kind = parts.kind,
                       .proc = parts.proc,
                       .widget = parts.widget});
}

}  // namespace
}  // namespace pmwin

using namespace pmwin;

HWND WinLoadDlg(HWND parent, HWND owner, PFNWP dlgProc, HMODULE module, ULONG id, void* createParams) {
  if (!isGuiThread()) {
    // The dialog is made on the GUI thread and belongs to it.
    return callOnGuiThread(HWND{NULLHANDLE},
                           [&] { return WinLoadDlg(parent, owner, dlgProc, module, id, createParams); });
  }
  const DialogTemplate* dialog = findDialogTemplate(module, id);
  if (!dialog) {
    PLATFORM_TRACE(kTraceDialogs, "WinLoadDlg: no dialog template %u in module %#lx", id, module);
    return NULLHANDLE;
  }
  const DialogUnits units = dialogUnits();

  auto* frame = new DialogFrame(dialog->frameFlags);
  keepAbove(frame, frameWidgetOf(owner));
  frame->setWindowTitle(QString::fromUtf8(dialog->title));
  frame->setFont(dialogFont());
  frame->setClientSize(QSize(units.toPixelsX(dialog->cx), units.toPixelsY(dialog->cy)));
  // The template's position is the frame's lower-left corner on the desktop.
  const QRect desktop = desktopRect();
  frame->setGeometry(desktop.x() + units.toPixelsX(dialog->x),
                     desktop.y() + desktop.height() - units.toPixelsY(dialog->y) - frame->height(), frame->width(),
                     frame->height());

  const HWND hwnd = createWindow({.id = dialog->id,
                                  .parent = parent ? parent : HWND_DESKTOP,
                                  .owner = owner,
                                  .style = dialog->style,
                                  .kind = WindowKind::Frame,
                                  .proc = dlgProc ? dlgProc : WinDefDlgProc,
                                  .widget = frame});

  // Template order is the tab order of the controls that take the focus
  // by tabbing.
  HWND firstTabStop = NULLHANDLE;
  QWidget* previous = nullptr;
  for (const ControlTemplate& control : dialog->controls) {
    HWND child = createControl(hwnd, frame->client(), control, units);
    if (!(control.style & WS_TABSTOP)) continue;
    QWidget* widget = findWindow(child)->widget;
    if (previous) QWidget::setTabOrder(previous, widget);
    previous = widget;
    if (!firstTabStop) firstTabStop = child;
  }

  WinSendMsg(hwnd, WM_INITDLG, MPFROMHWND(firstTabStop), const_cast<void*>(createParams));
  auto loaded = findWindow(hwnd);
  if (!loaded) {
    PLATFORM_TRACE(kTraceDialogs, "WinLoadDlg: dialog %u destroyed itself during WM_INITDLG", id);
    return NULLHANDLE;
  }
  // A dialog that the procedure dismissed already stays hidden.
  if ((dialog->style & WS_VISIBLE) && !loaded->dismissed) WinShowWindow(hwnd, TRUE);
  return hwnd;
}

ULONG WinDlgBox(HWND parent, HWND owner, PFNWP dlgProc, HMODULE module, ULONG id, void* createParams) {
  if (!isGuiThread()) {
    PLATFORM_TRACE(kTraceDialogs, "WinDlgBox(%u): not on the GUI thread", id);
    return DID_ERROR;
  }
  HWND hwnd = WinLoadDlg(parent, owner, dlgProc, module, id, createParams);
  auto record = findWindow(hwnd);
  if (!record) return DID_ERROR;  // WinLoadDlg said why
  record->modal = true;

  {
    // The owner's frame takes no input while the dialog runs.
    OwnerDisabled ownerDisabled(owner);
    if (!record->dismissed) WinShowWindow(hwnd, TRUE);

    HAB hab = WinQueryAnchorBlock(hwnd);
    while (!record->dismissed && !record->destroyed) {
      QMSG qmsg{};
      if (WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) {
        if (qmsg.msg == WM_QUIT) {
          // The program is ending: leave the dialog and let the outer loop
          // see WM_QUIT too.
          WinPostQueueMsg(currentMailbox()->handle, WM_QUIT, qmsg.mp1, qmsg.mp2);
          break;
        }
        WinDispatchMsg(hab, &qmsg);
        continue;
      }
      if (record->dismissed || record->destroyed) break;
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
  }
  ULONG result = record->dismissed ? record->result : DID_ERROR;
  WinDestroyWindow(hwnd);
  return result;
}

BOOL WinDismissDlg(HWND hwndDlg, ULONG result) {
  auto record = findWindow(hwndDlg);
  if (!record) {
    PLATFORM_TRACE(kTraceDialogs, "WinDismissDlg(%#lx): no such window", hwndDlg);
    return FALSE;
  }
  if (!isGuiThread()) return callOnGuiThread(FALSE, [&] { return WinDismissDlg(hwndDlg, result); });
  record->dismissed = true;
  record->result = result;
  if (record->widget) record->widget->hide();
  return TRUE;
}

MRESULT WinDefDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      return MRFROMLONG(FALSE);
    case WM_COMMAND: {
      auto command = static_cast<USHORT>(SHORT1FROMMP(mp1));
      if (command == DID_OK || command == DID_CANCEL) WinDismissDlg(hwnd, command);
      return nullptr;
    }
    case WM_CLOSE:
      WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(static_cast<SHORT>(DID_CANCEL)), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      return nullptr;
    case WM_SETICON: {
      auto record = findWindow(hwnd);
      if (!record || !record->widget) return MRFROMLONG(FALSE);
      record->widget->setWindowIcon(pointerIcon(HWNDFROMMP(mp1)));
      return MRFROMLONG(TRUE);
    }
    case WM_SETTITLEMARK: {
      auto record = findWindow(hwnd);
      if (!record || !record->widget || record->kind != WindowKind::Frame) return MRFROMLONG(FALSE);
      // Qt shows the placeholder "[*]" of the title as "*" while the window
      // is modified and drops it otherwise.
      record->widget->setWindowModified(ULONGFROMMP(mp1) != 0);
      return MRFROMLONG(TRUE);
    }
    case WM_UPDATEFRAME: {
      auto record = findWindow(hwnd);
      auto* frame = record ? dynamic_cast<DialogFrame*>(record->widget.data()) : nullptr;
      if (frame && (ULONGFROMMP(mp1) & FCF_MENU)) frame->formatFrame();
      return nullptr;
    }
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}
