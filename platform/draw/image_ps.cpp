#include "platform/image_ps.h"

#include <algorithm>

#include "draw/skipping_raster.h"
#include "draw/both_cores.h"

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
  // An image made for a denser screen gets its points scaled to its pixels.
  if (image) deviceScale = image->devicePixelRatio();
}

ImagePresentationSpace::~ImagePresentationSpace() = default;

void ImagePresentationSpace::setColor(LONG color) { colorOfIndex(color, &color_); }

void ImagePresentationSpace::move(POINTL point) { position_ = point; }

void ImagePresentationSpace::line(POINTL point) {
  if (bandsDrewLast_) {
    raster_->forget();
    bandsDrewLast_ = false;
  }
  // A null or empty image gives the raster no pixels to draw, so it never
  // asks for them. Asking QImage for writable pixels marks it changed and
  // costs more than a line over full tiles, hence only when needed.
  raster_->drawLine(position_, point, color_, [this] {
    return PixelRows{reinterpret_cast<std::uint32_t*>(image_->bits()), image_->bytesPerLine() / 4};
  });
  position_ = point;
}

void ImagePresentationSpace::polyLineDisjoint(LONG count, const POINTL* points) {
  // Below this many lines handing half of them over costs more than it saves.
  constexpr LONG kLinesForBands = 4096;
  // Each band must hold a row of tiles of its own.
  if (count / 2 < kLinesForBands || !image_ || image_->height() < 2 * SkippingRaster::kTileSide) {
    PresentationSpace::polyLineDisjoint(count, points);
    return;
  }
  if (!bands_[0]) makeBands();
  if (!bandsDrewLast_) {
    for (auto& band : bands_) band->forget();
    bandsDrewLast_ = true;
  }
  // Asked for here, once, and not by the bands: asking may copy the image,
  // which must not happen while the other band draws into it.
  const PixelRows rows{reinterpret_cast<std::uint32_t*>(image_->bits()), image_->bytesPerLine() / 4};
  const QRgb color = color_;
  auto drawBand = [this, count, points, rows, color](int half) {
    SkippingRaster& band = *bands_[half];
    for (LONG i = 0; i + 1 < count; i += 2) band.drawLine(points[i], points[i + 1], color, [rows] { return rows; });
  };
  runOnBothCores(drawBand);
  position_ = points[count - 1];
}

void ImagePresentationSpace::makeBands() {
  const int width = image_->width(), height = image_->height();
  // Whole rows of tiles each, split near the middle.
  const int middle = height / 2 / SkippingRaster::kTileSide * SkippingRaster::kTileSide;
  bands_[0] = std::make_unique<SkippingRaster>(width, height, 0, middle);
  bands_[1] = std::make_unique<SkippingRaster>(width, height, middle, height);
}

void ImagePresentationSpace::forgetPixels() {
  raster_->forget();
  bandsDrewLast_ = false;
}

QImage* ImagePresentationSpace::image() {
  forgetPixels();
  return image_;
}

void ImagePresentationSpace::fillRect(const RECTL& rect, LONG color) {
  QRgb rgb;
  if (!image_ || image_->isNull() || !colorOfIndex(color, &rgb)) return;
  const LONG left = std::max<LONG>(rect.xLeft, 0), right = std::min<LONG>(rect.xRight, image_->width());
  const LONG bottom = std::max<LONG>(rect.yBottom, 0), top = std::min<LONG>(rect.yTop, image_->height());
  if (left >= right) return;
  forgetPixels();
  for (LONG y = bottom; y < top; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(image_->scanLine(image_->height() - 1 - y));
    std::fill(row + left, row + right, rgb);
  }
}
