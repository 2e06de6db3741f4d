// Each resource in a file of its own; registerEditorResources puts them
// together.
#pragma once

#include "platform/resources.h"

DialogTemplate mainDialogTemplate();
DialogTemplate aboutDialogTemplate();
DialogTemplate settingsDialogTemplate();
MenuTemplate mainMenuTemplate();
IconTemplate programIconTemplate();
AccelTableTemplate shortcutsTemplate();
