// Accelerator tables: the keys a frame turns into commands before its focus
// window sees them. Internal to the window layer.
#pragma once

#ifndef PLATFORM_INTERNALS
#error "internal to the desktop layer: include its public calls from platform/include/platform"
#endif

#include <QKeyEvent>
#include <QWidget>

namespace pmwin {

// When `receiver` lies in a frame whose accelerator table has an entry for
// the key press, posts the entry's command to the frame and returns true:
// the key is used up. Runs on the GUI thread.
bool translateAccelerator(QWidget* receiver, const QKeyEvent& key);

}  // namespace pmwin
