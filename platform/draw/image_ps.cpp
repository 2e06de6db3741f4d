#include "platform/image_ps.h"

#include <algorithm>

#include "draw/line_raster.h"

bool colorOfIndex(LONG index, QRgb* rgb) {
  // Indexes 0 to 15 in order; CLR_BACKGROUND is the usual window
  // background, CLR_NEUTRAL the usual foreground.
  static constexpr QRgb kTable[16] = {
      qRgb(255, 255, 255),  // CLR_BACKGROUND
      qRgb(0, 0, 255),      // CLR_BLUE
      qRgb(255, 0, 0),      // CLR_RED
      qRgb(255, 0, 255),    // CLR_PINK
      qRgb(0, 255, 0),      // CLR_GREEN
      qRgb(0, 255, 255),    // CLR_CYAN
      qRgb(255, 255, 0),    // CLR_YELLOW
      qRgb(0, 0, 0),        // CLR_NEUTRAL
      qRgb(128, 128, 128),  // CLR_DARKGRAY
      qRgb(0, 0, 128),      // CLR_DARKBLUE
      qRgb(128, 0, 0),      // CLR_DARKRED
      qRgb(128, 0, 128),    // CLR_DARKPINK
      qRgb(0, 128, 0),      // CLR_DARKGREEN
      qRgb(0, 128, 128),    // CLR_DARKCYAN
      qRgb(128, 128, 0),    // CLR_BROWN
      qRgb(204, 204, 204),  // CLR_PALEGRAY
  };
  if (index == CLR_WHITE) {
    *rgb = qRgb(255, 255, 255);
  } else if (index == CLR_BLACK) {
    *rgb = qRgb(0, 0, 0);
  } else if (index >= 0 && index < 16) {
    *rgb = kTable[index];
  } else {
    return false;
  }
  return true;
}

ImagePresentationSpace::ImagePresentationSpace(QImage* image) : image_(image), color_(qRgb(0, 0, 0)) {
  colorOfIndex(CLR_NEUTRAL, &color_);
}

void ImagePresentationSpace::setColor(LONG color) { colorOfIndex(color, &color_); }

void ImagePresentationSpace::move(POINTL point) { position_ = point; }

void ImagePresentationSpace::line(POINTL point) {
  if (image_ && !image_->isNull()) {
    auto* bits = reinterpret_cast<std::uint32_t*>(image_->bits());
    rasterLine(bits, image_->width(), image_->height(), image_->bytesPerLine() / 4, position_, point, color_);
  }
  position_ = point;
}

void ImagePresentationSpace::fillRect(const RECTL& rect, LONG color) {
  QRgb rgb;
  if (!image_ || image_->isNull() || !colorOfIndex(color, &rgb)) return;
  const LONG left = std::max<LONG>(rect.xLeft, 0), right = std::min<LONG>(rect.xRight, image_->width());
  const LONG bottom = std::max<LONG>(rect.yBottom, 0), top = std::min<LONG>(rect.yTop, image_->height());
  if (left >= right) return;
  for (LONG y = bottom; y < top; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(image_->scanLine(image_->height() - 1 - y));
    std::fill(row + left, row + right, rgb);
  }
}
