// A picture as PNG, drawn with the desktop layer's own line rasteriser, so
// that its pixels are those of the editor's preview pane.
#pragma once

#include <QByteArray>
#include <QImage>

#include "tools/convert/picture.h"

// The pane's image: black, with the picture drawn over it.
QImage imageOfPicture(const WireObject* object, const WireObject* axes, const PictureRequest& request);

// The image as PNG file bytes; empty when it cannot be encoded.
QByteArray pngOfImage(const QImage& image);
