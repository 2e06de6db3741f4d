#include "platform/image_ps.h"

#include <algorithm>

#include "draw/line_batch.h"

namespace {

// A batch this large is drawn before more lines are taken: the batch then
// stays in the caches, and a picture of millions of lines does not hold
// them all a second time.
constexpr std::size_t kLinesPerBatch = std::size_t{1} << 16;

}  // namespace

bool colorOfIndex(LONG index, QRgb* rgb) {
  std::uint32_t value;
  if (!rgbOfColorIndex(index, &value)) return false;
  *rgb = qRgb(qRed(value), qGreen(value), qBlue(value));
  return true;
}

ImagePresentationSpace::ImagePresentationSpace(QImage* image) : image_(image), color_(qRgb(0, 0, 0)) {
  colorOfIndex(CLR_NEUTRAL, &color_);
}

ImagePresentationSpace::~ImagePresentationSpace() { flush(); }

void ImagePresentationSpace::setColor(LONG color) {
  QRgb rgb = color_;
  colorOfIndex(color, &rgb);
  // Lines of the old colour must lie under any drawn later in the new one.
  if (rgb != color_) flush();
  color_ = rgb;
}

void ImagePresentationSpace::move(POINTL point) { position_ = point; }

void ImagePresentationSpace::line(POINTL point) {
  if (image_ && !image_->isNull()) {
    pending_.push_back(position_);
    pending_.push_back(point);
    if (pending_.size() >= 2 * kLinesPerBatch) flush();
  }
  position_ = point;
}

void ImagePresentationSpace::flush() {
  if (pending_.empty()) return;
  auto* bits = reinterpret_cast<std::uint32_t*>(image_->bits());
  drawLineBatch({bits, image_->width(), image_->height(), image_->bytesPerLine() / 4}, pending_.data(),
                pending_.size() / 2, color_);
  pending_.clear();
}

QImage* ImagePresentationSpace::image() {
  flush();
  return image_;
}

void ImagePresentationSpace::fillRect(const RECTL& rect, LONG color) {
  QRgb rgb;
  if (!image_ || image_->isNull() || !colorOfIndex(color, &rgb)) return;
  flush();
  const LONG left = std::max<LONG>(rect.xLeft, 0), right = std::min<LONG>(rect.xRight, image_->width());
  const LONG bottom = std::max<LONG>(rect.yBottom, 0), top = std::min<LONG>(rect.yTop, image_->height());
  if (left >= right) return;
  for (LONG y = bottom; y < top; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(image_->scanLine(image_->height() - 1 - y));
    std::fill(row + left, row + right, rgb);
  }
}
