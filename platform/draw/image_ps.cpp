#include "platform/image_ps.h"

#include <algorithm>

#include "draw/skipping_raster.h"

bool colorOfIndex(LONG index, QRgb* rgb) {
  std::uint32_t value;
  if (!rgbOfColorIndex(index, &value)) return false;
  *rgb = qRgb(qRed(value), qGreen(value), qBlue(value));
  return true;
}

ImagePresentationSpace::ImagePresentationSpace(QImage* image)
    : image_(image), color_(qRgb(0, 0, 0)),
      raster_(std::make_unique<SkippingRaster>(image ? image->width() : 0, image ? image->height() : 0)) {
  colorOfIndex(CLR_NEUTRAL, &color_);
}

ImagePresentationSpace::~ImagePresentationSpace() = default;

void ImagePresentationSpace::setColor(LONG color) { colorOfIndex(color, &color_); }

void ImagePresentationSpace::move(POINTL point) { position_ = point; }

void ImagePresentationSpace::line(POINTL point) {
  // A null or empty image gives the raster no pixels to draw, so it never
  // asks for them. Asking QImage for writable pixels marks it changed and
  // costs more than a line over full tiles, hence only when needed.
  raster_->drawLine(position_, point, color_, [this] {
    return PixelRows{reinterpret_cast<std::uint32_t*>(image_->bits()), image_->bytesPerLine() / 4};
  });
  position_ = point;
}

QImage* ImagePresentationSpace::image() {
  raster_->forget();
  return image_;
}

void ImagePresentationSpace::fillRect(const RECTL& rect, LONG color) {
  QRgb rgb;
  if (!image_ || image_->isNull() || !colorOfIndex(color, &rgb)) return;
  const LONG left = std::max<LONG>(rect.xLeft, 0), right = std::min<LONG>(rect.xRight, image_->width());
  const LONG bottom = std::max<LONG>(rect.yBottom, 0), top = std::min<LONG>(rect.yTop, image_->height());
  if (left >= right) return;
  raster_->forget();
  for (LONG y = bottom; y < top; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(image_->scanLine(image_->height() - 1 - y));
    std::fill(row + left, row + right, rgb);
  }
}
