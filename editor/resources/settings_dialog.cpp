// The Object Settings dialog: what the screen saver makes of the edited
// object, one setting a row, each under what it does there. Its procedure
// (object_settings.cpp) sets the controls' limits and values and centres it.
#include "editor/editids.h"
#include "editor/resources/resources_parts.h"

DialogTemplate settingsDialogTemplate() {
  const ULONG label = SS_TEXT | DT_LEFT | DT_VCENTER | WS_GROUP | WS_VISIBLE;
  const ULONG spin = SPBS_NUMERICONLY | SPBS_MASTER | SPBS_FASTSPIN | WS_TABSTOP | WS_GROUP | WS_VISIBLE;
  const ULONG button = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
  using C = ControlClass;
  // Label at the left, control at the right, one row every 16 units from
  // the top down.
  struct Row {
    const char* text;
    USHORT id;
  };
  const Row rows[] = {{"Copies on screen:", IDC_SET_COPIES},
                      {"Size (100: half the screen's smaller side):", IDC_SET_SIZE},
                      {"Horizontal speed (pixels a second):", IDC_SET_SPEEDX},
                      {"Vertical speed (pixels a second):", IDC_SET_SPEEDY},
                      {"Turning speed about X (3 degrees/s each):", IDC_SET_TURNX},
                      {"Turning speed about Y (3 degrees/s each):", IDC_SET_TURNY},
                      {"Turning speed about Z (3 degrees/s each):", IDC_SET_TURNZ},
                      {"Moving in depth (0 none, 1-3 slow to fast):", IDC_SET_DEPTH}};
  std::vector<ControlTemplate> controls;
  SHORT y = 232;
  for (const Row& row : rows) {
    controls.push_back({C::Static, row.text, static_cast<USHORT>(IDC_SET_LABEL + (row.id - IDC_SET_COPIES)), 7, y,
                        196, 12, label, {}});
    controls.push_back({C::SpinButton, "", row.id, 206, y, 48, 12, spin, {}});
    y = static_cast<SHORT>(y - 16);
  }
  // The colour list hangs from the row below the last spin button.
  controls.push_back({C::Static, "Colour:", static_cast<USHORT>(IDC_SET_LABEL + (IDC_SET_COLOUR - IDC_SET_COPIES)), 7,
                      y, 120, 12, label, {}});
  controls.push_back({C::ListBox, "", IDC_SET_COLOUR, 134, 36, 120, static_cast<SHORT>(y + 12 - 36),
                      WS_TABSTOP | WS_GROUP | WS_VISIBLE, {}});
  controls.push_back({C::Button, "~Wrap at the screen's edges (else bounce off them)", IDC_SET_WRAP, 7, 22, 247, 10,
                      BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP | WS_VISIBLE, {}});
  controls.push_back({C::Button, "OK", IDC_SET_OK, 7, 6, 40, 14, button | WS_GROUP, {}});
  controls.push_back({C::Button, "Cancel", IDC_SET_CANCEL, 51, 6, 40, 14, button, {}});
  return {IDD_SETTINGS, "Object Settings", 0, 0, 261, 250, FCF_TITLEBAR | FCF_SYSMENU,
          FS_DLGBORDER | WS_SAVEBITS | WS_CLIPSIBLINGS | WS_VISIBLE, std::move(controls)};
}
