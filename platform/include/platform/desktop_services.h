// The desktop's own dialogs and the alarm, behind one replaceable interface.
//
// WinMessageBox, WinFileDlg and WinAlarm hand their work to the installed
// DesktopServices. By default they show Qt's message box and file dialog;
// tests install the scripted services of the testing library, which show
// nothing, record every call and give prepared answers.
#pragma once

#include <string>

#include "platform/pmwin.h"

class DesktopServices {
 public:
  virtual ~DesktopServices() = default;
  // Shows a modal message box and returns the MBID_ of the button pressed.
  // WinMessageBox has already disabled the owner's frame.
  virtual ULONG messageBox(HWND owner, const std::string& text, const std::string& title, ULONG id,
                           ULONG style) = 0;
  // Runs the file dialog: on success puts the chosen full name into
  // dlg.szFullFile and sets lReturn to DID_OK; otherwise sets lReturn to
  // DID_CANCEL. lSRC reports why a choice was refused.
  virtual void fileDialog(HWND owner, FILEDLG& dlg) = 0;
  virtual void alarm(ULONG style) = 0;
};

// What a Save As dialog does to a typed name, for every implementation
// alike: the extension of a file type "Name (*.EXT)" of one mask, else "";
// and the name with "." and that extension added when its last part has no
// dot.
std::string defaultExtensionOf(const char* fileType);
std::string withDefaultExtension(const std::string& name, const std::string& extension);

// Installs `services` (not owned; null restores the Qt dialogs) and returns
// the previously installed one, or null when that was the default.
DesktopServices* setDesktopServices(DesktopServices* services);
