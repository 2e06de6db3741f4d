// Accelerator table 125: the shortcut keys of the menu's commands. They work
// wherever the focus is in the main dialog, a spin button included, whose
// own Ctrl+Z would otherwise undo typing instead of the last edit. The
// preview's zoom keys are here too, so that they reach it from anywhere in
// the window; a spin button keeps its plain minus sign for typing. Ctrl++
// comes as Ctrl+= or with Shift, by keyboard.
#include "editor/editids.h"
#include "editor/resources/resources_parts.h"

AccelTableTemplate shortcutsTemplate() {
  const USHORT ctrl = AF_CHAR | AF_CONTROL;
  const USHORT ctrlShift = AF_CHAR | AF_CONTROL | AF_SHIFT;
  return {IDA_KEYS,
          {{ctrl, 'n', IDM_NEW},
           {ctrl, 'o', IDM_OPEN},
           {ctrl, 's', IDM_SAVE},
           {ctrlShift, 's', IDM_SAVEAS},
           {ctrl, 'z', IDM_UNDO},
           {ctrlShift, 'z', IDM_REDO},
           {ctrl, 'y', IDM_REDO},
           {ctrl, '+', IDM_ZOOMIN},
           {ctrlShift, '+', IDM_ZOOMIN},
           {ctrl, '=', IDM_ZOOMIN},
           {ctrl, '-', IDM_ZOOMOUT},
           {ctrl, '0', IDM_ZOOMFIT}}};
}
