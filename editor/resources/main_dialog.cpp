// Dialog 100, the editor's main window: rotation spin buttons, the line under
// edit's spin buttons, Add/Edit/Delete, the preview pane and the list of
// lines. Created hidden; start-up places and shows it.
#include "editor/editids.h"
#include "editor/resources/resources_parts.h"

DialogTemplate mainDialogTemplate() {
  const ULONG label = SS_TEXT | DT_LEFT | DT_TOP | WS_GROUP | WS_VISIBLE;
  const ULONG column = SS_TEXT | DT_CENTER | DT_VCENTER | WS_GROUP | WS_VISIBLE;
  const ULONG firstSpin = SPBS_NUMERICONLY | SPBS_MASTER | SPBS_FASTSPIN | WS_TABSTOP | WS_VISIBLE;
  const ULONG spin = firstSpin | WS_GROUP;
  // The rotation goes round: 359 + 1 is 0.
  const ULONG firstRotation = firstSpin | SPBS_WRAP;
  const ULONG rotation = spin | SPBS_WRAP;
  const ULONG button = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
  // The coloured labels keep the preview's hues, on a strip as dark as the
  // preview's background: pink, cyan, yellow and green all read at 6.7:1
  // or more there, where on the dialog's light grey yellow read at 1.07:1.
  const auto green = ppColor(PP_FOREGROUNDCOLOR, 0, 210, 0);
  const auto strip = ppColor(PP_BACKGROUNDCOLOR, 0, 0, 0);
  using C = ControlClass;
  return {IDD_MAIN,
          "Wireframe Object Editor",
          -55, -43, 419, 227,
          FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_SIZEBORDER,
          FS_DLGBORDER | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
          {
              {C::Static, "X", IDC_LABEL_X, 33, 90, 20, 8, column, {}},
              {C::Static, "Y", IDC_LABEL_Y, 86, 90, 20, 8, column, {}},
              {C::Static, "Z", IDC_LABEL_Z, 139, 90, 20, 8, column, {}},
              {C::SpinButton, "", IDC_ROTATE_X, 110, 189, 48, 12, firstRotation, {}},
              {C::SpinButton, "", IDC_ROTATE_Y, 110, 169, 48, 12, rotation, {}},
              {C::SpinButton, "", IDC_ROTATE_Z, 110, 149, 48, 12, rotation, {}},
              {C::SpinButton, "", IDC_START_X, 20, 103, 48, 12, spin, {}},
              {C::SpinButton, "", IDC_START_Y, 73, 103, 48, 12, spin, {}},
              {C::SpinButton, "", IDC_START_Z, 126, 103, 48, 12, spin, {}},
              {C::SpinButton, "", IDC_END_X, 20, 62, 48, 12, spin, {}},
              {C::SpinButton, "", IDC_END_Y, 73, 62, 48, 12, spin, {}},
              {C::SpinButton, "", IDC_END_Z, 126, 62, 48, 12, spin, {}},
              {C::Button, "~Add", IDC_ADD, 3, 20, 40, 14, button, {}},
              {C::Button, "~Edit", IDC_EDIT, 47, 20, 40, 14, button, {}},
              {C::Button, "~Delete", IDC_DELETE, 91, 20, 40, 14, button, {}},
              {C::ListBox, "", IDC_LINELIST, 137, 5, 278, 53, WS_TABSTOP | WS_VISIBLE,
               {ppText(PP_FONTNAMESIZE, "10.System Monospaced")}},
              // The pane takes the focus (for the arrow keys) after the list,
              // so the window still opens with the focus in a spin button.
              {C::Static, "", IDC_PREVIEW, 195, 69, 217, 143, SS_FGNDRECT | WS_GROUP | WS_TABSTOP | WS_CLIPSIBLINGS | WS_VISIBLE, {}},
              {C::Static, "X Axis", IDC_AXIS_X, 63, 190, 34, 8, label, {ppColor(PP_FOREGROUNDCOLOR, 255, 0, 255), strip}},
              {C::Static, "Y Axis", IDC_AXIS_Y, 63, 170, 34, 8, label, {ppColor(PP_FOREGROUNDCOLOR, 0, 255, 255), strip}},
              {C::Static, "Z Axis", IDC_AXIS_Z, 63, 150, 34, 8, label, {ppColor(PP_FOREGROUNDCOLOR, 255, 255, 0), strip}},
              {C::Static, "Picture Rotation:", IDC_ROTATION, 7, 203, 89, 8, label, {ppColor(PP_FOREGROUNDCOLOR, 0, 0, 0)}},
              {C::Static, "Line Controls:", IDC_LINECTRLS, 7, 132, 80, 8, label, {green, strip}},
              {C::Static, "End Point", IDC_ENDPOINT, 78, 78, 56, 8, label, {green, strip}},
              {C::Static, "Start Point", IDC_STARTPOINT, 75, 120, 52, 8, label, {green, strip}},
          }};
}
