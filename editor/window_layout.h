// The main window's layout as it grows: where each control was when the
// dialog was made, and the preview's rectangle then, to which the objects'
// pane coordinates stay scaled whatever size the pane has since.
#pragma once

#include "platform/pmwin.h"

struct WindowLayout {
  bool known = false;  // the client area's size at the start has been seen
  // Growth of the first resize that is no room to give: the window opens
  // centred a pixel larger than its template, and keeps the template's
  // layout then.
  LONG slack = 0;
  LONG baseWidth = 0;  // the client area's size at the start
  LONG baseHeight = 0;
  SWP controls[24]{};  // each control's place at the start, in kLaidOut order
  RECTL modelPane{};   // the preview's rectangle at the start
};
