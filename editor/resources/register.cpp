/*
 * Builds the editor's templates and registers them under the null module handle, which has to
 * happen before a window is created from them by id.
 */
#include "editor/resources/resources.h"

#include "editor/resources/resources_parts.h"

void registerEditorResources() {
  registerDialogTemplate(NULLHANDLE, mainDialogTemplate());
  registerDialogTemplate(NULLHANDLE, aboutDialogTemplate());
  registerDialogTemplate(NULLHANDLE, settingsDialogTemplate());
  registerMenuTemplate(NULLHANDLE, mainMenuTemplate());
  registerIconTemplate(NULLHANDLE, programIconTemplate());
  registerAccelTableTemplate(NULLHANDLE, shortcutsTemplate());
}
