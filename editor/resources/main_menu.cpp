// Menu 125, the main dialog's menu bar. What follows a tab is the item's
// shortcut as the menu shows it; the keys themselves are the accelerator
// table's (shortcuts.cpp). The Edit menu's mnemonic is "i": Alt+E already
// belongs to the Edit button.
#include "editor/editids.h"
#include "editor/resources/resources_parts.h"

MenuTemplate mainMenuTemplate() {
  return {IDM_MENU,
          {menuSubmenu(IDM_FILE, "~File",
                       {menuCommand(IDM_NEW, "~New\tCtrl+N"), menuSeparator(),
                        menuCommand(IDM_OPEN, "~Open...\tCtrl+O"), menuSeparator(),
                        menuCommand(IDM_SAVE, "~Save\tCtrl+S"), menuCommand(IDM_SAVEAS, "Save ~As...\tCtrl+Shift+S"),
                        menuSeparator(), menuCommand(IDM_EXIT, "E~xit")}),
           menuSubmenu(IDM_EDITMENU, "Ed~it",
                       {menuCommand(IDM_UNDO, "~Undo\tCtrl+Z"), menuCommand(IDM_REDO, "~Redo\tCtrl+Shift+Z"),
                        menuSeparator(), menuCommand(IDM_SETTINGS, "Object ~Settings...")}),
           menuSubmenu(IDM_WINDOW, "~Window",
                       {menuCommand(IDM_SAVEPOS, "~Save Position"), menuCommand(IDM_PREVIEW, "~Preview in Saver"),
                        menuSeparator(), menuCommand(IDM_ABOUT, "~About...")})}};
}
