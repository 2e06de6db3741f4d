// The editor's resources: the main dialog, the About and Object Settings
// dialogs, the menu bar, its shortcut keys and the program icon, registered
// as the program's own templates.
#pragma once

void registerEditorResources();
