// Dialog 200, the About box. Its procedure centres it on the desktop.
#include "editor/editids.h"
#include "editor/resources/resources_parts.h"

// Positions count upwards from the bottom left, so the control with the largest y is the top one:
// the product line at 117, 8 high, ends at 125, 7 units under the top edge of 132.
DialogTemplate aboutDialogTemplate() {
  // Nothing here asks for word wrapping, so a sentence too long for one control is split by hand
  // over several, 12 units apart (85, 73, 61); new wording must be split again to fit the widths.
  const ULONG text = SS_TEXT | DT_LEFT | DT_TOP | WS_GROUP | WS_VISIBLE;
  using C = ControlClass;
  return {IDD_ABOUT,
          "About Quolvane",
          12, 6, 296, 132,
          FCF_TITLEBAR | FCF_SYSMENU,
          FS_DLGBORDER | WS_SAVEBITS | WS_CLIPSIBLINGS | WS_VISIBLE,
          {
              {C::Static, "", IDC_ABOUT_ICON, 12, 109, 20, 8, text, {}},
              {C::Static, "Quolvane version 1.0 was produced by Quolvane", IDC_ABOUT_PRODUCT,
               7, 117, 241, 8, text, {}},
              {C::Static, "Contributors.", IDC_ABOUT_MAKER, 7, 105, 138, 8, text, {}},
              {C::Static, "This software is distributed as is, and Quolvane Contributors are", IDC_ABOUT_ASIS, 7, 85,
               276, 8, text, {}},
              {C::Static, "neither responsible nor liable for any loss of data as a result", IDC_ABOUT_LIABLE, 7, 73,
               279, 8, text, {}},
              {C::Static, "of use of this program.", IDC_ABOUT_USE, 7, 61, 125, 8, text, {}},
              {C::Button, "~OK", IDD_ABOUT_OK, 7, 7, 40, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, {}},
              {C::Static, "Technical support is available at quolvane@example.org.", IDC_ABOUT_SUPPORT, 7, 41, 268, 8,
               text, {}},
          }};
}
