// Loaded icons, by pointer handle. Internal to the layer.
#pragma once

#ifndef PLATFORM_INTERNALS
#error "internal to the desktop layer: include its public calls from platform/include/platform"
#endif

#include <QIcon>
#include <QImage>

#include "platform/handles.h"
#include "platform/resources.h"

namespace pmwin {

// The icon of a pointer handle; a null icon for an unknown handle.
QIcon pointerIcon(HPOINTER pointer);
// The picture of an icon template, transparent where it has '.'.
QImage iconImage(const IconTemplate& icon);

}  // namespace pmwin
