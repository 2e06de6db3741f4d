// Loaded icons, by pointer handle. Internal to the layer.
#pragma once

#ifndef PLATFORM_INTERNALS
#error "internal to the desktop layer: include its public calls from platform/include/platform"
#endif

#include <QIcon>
#include <QImage>
#include <string>

#include "platform/handles.h"
#include "platform/resources.h"

namespace pmwin {

// The icon of a pointer handle; a null icon for an unknown handle.
QIcon pointerIcon(HPOINTER pointer);
// The picture of an icon template, transparent where it has '.', at its
// own size or at `size`. A drawing is drawn at the size; a pixel table is
// scaled, each pixel a square block when the size is a whole multiple.
QImage iconImage(const IconTemplate& icon);
QImage iconImage(const IconTemplate& icon, QSize size);
// The drawing of an icon template as an SVG picture of its box; false for a
// pixel table, which has none.
bool iconSvg(const IconTemplate& icon, std::string* svg);

}  // namespace pmwin
