/*
 * Draws a picture into an in-memory image and encodes images as PNG bytes.
 */
#include "tools/convert/png_export.h"

#include <QBuffer>

#include "platform/image_ps.h"

QImage imageOfPicture(const WireObject* object, const WireObject* axes, const PictureRequest& request) {
  QImage image(request.width, request.height, QImage::Format_RGB32);
  ImagePresentationSpace space(&image);
  // QImage leaves new pixels uninitialised, so this must precede the drawing.
  space.fillRect(RECTL{0, 0, request.width, request.height}, CLR_BLACK);
  drawPicture(object, axes, request, &space);
  return image;
}

QByteArray pngOfImage(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // A failed save may leave partial bytes, so they are dropped.
  if (!image.save(&buffer, "PNG")) return {};
  return bytes;
}
