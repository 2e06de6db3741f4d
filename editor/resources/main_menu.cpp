// Menu 125, the main dialog's menu bar.
#include "editor/editids.h"
#include "editor/resources/resources_parts.h"

MenuTemplate mainMenuTemplate() {
  return {IDM_MENU,
          {menuSubmenu(IDM_FILE, "~File",
                       {menuCommand(IDM_NEW, "~New"), menuSeparator(), menuCommand(IDM_OPEN, "~Open..."),
                        menuSeparator(), menuCommand(IDM_SAVE, "~Save"), menuCommand(IDM_SAVEAS, "Save ~As..."),
                        menuSeparator(), menuCommand(IDM_EXIT, "E~xit")}),
           menuSubmenu(IDM_WINDOW, "~Window",
                       {menuCommand(IDM_SAVEPOS, "~Save Position"), menuSeparator(),
                        menuCommand(IDM_ABOUT, "~About...")})}};
}
