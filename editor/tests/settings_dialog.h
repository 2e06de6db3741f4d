// The Object Settings dialog as a test drives it: opened from the Edit
// menu, its controls changed as a person changes them, closed with OK or
// Cancel.
#pragma once

#include <string>

#include "editor/tests/editor_session.h"

// Chooses Object Settings and waits until its dialog shows; returns the
// dialog, or NULLHANDLE (a failure of the test) when none showed within 2
// seconds.
HWND openSettingsDialog(Driver& d);
// Types `text` over the whole text of one of its spin buttons.
void typeIntoSetting(Driver& d, HWND settings, USHORT id, const std::string& text);
// Picks the colour list's item `index`, as a click on it does.
void pickColour(Driver& d, HWND settings, LONG index);
// Clicks the wrap check box.
void clickWrap(Driver& d, HWND settings);
// Presses OK (DID_OK) or Cancel (DID_CANCEL) and waits until the dialog is
// gone.
void closeSettingsDialog(Driver& d, HWND settings, USHORT button);
