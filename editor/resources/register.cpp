#include "editor/resources/resources.h"

#include "editor/resources/resources_parts.h"

void registerEditorResources() {
  registerDialogTemplate(NULLHANDLE, mainDialogTemplate());
  registerDialogTemplate(NULLHANDLE, aboutDialogTemplate());
  registerMenuTemplate(NULLHANDLE, mainMenuTemplate());
  registerIconTemplate(NULLHANDLE, programIconTemplate());
  registerAccelTableTemplate(NULLHANDLE, shortcutsTemplate());
}
