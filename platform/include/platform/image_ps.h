// A presentation space that draws into a QImage: what WinBeginPaint hands
// out for a window's backing image, and what tests and benchmarks can draw
// into directly.
#pragma once

#include <QImage>
#include <QRgb>
#include <memory>

#include "platform/gpi.h"

class SkippingRaster;

// The fixed colour table behind the CLR_ indexes (CLR_WHITE, CLR_BLACK and
// 0 to 15). Returns false, leaving *rgb alone, for any other index.
bool colorOfIndex(LONG index, QRgb* rgb);

// Lines are drawn at once, but the presentation space keeps track of which
// parts of the image already have the colour of the lines, so that a
// picture of a million lines need not set every pixel a thousand times.
// That record holds only while the image changes through this presentation
// space: code that writes it otherwise does so through image().
class ImagePresentationSpace final : public PresentationSpace {
 public:
  // `image` must be in QImage::Format_RGB32, outlive the presentation space
  // and keep its size. Drawing starts in CLR_NEUTRAL at (0, 0); the device
  // scale is the image's device pixel ratio.
  explicit ImagePresentationSpace(QImage* image);
  ~ImagePresentationSpace() override;
  ImagePresentationSpace(const ImagePresentationSpace&) = delete;
  ImagePresentationSpace& operator=(const ImagePresentationSpace&) = delete;

  // An index outside the table leaves the colour as it was.
  void setColor(LONG color) override;
  void move(POINTL point) override;
  void line(POINTL point) override;
  // A batch of many lines is drawn on both cores, each drawing the lines'
  // pixels in its own band of rows; the pixels are those of drawing the
  // lines one by one.
  void polyLineDisjoint(LONG count, const POINTL* points) override;

  // Fills the rectangle of the image's pixels (xRight and yTop exclusive),
  // clipped to the image.
  void fillRect(const RECTL& rect, LONG color);

  // The image, to read or to write.
  QImage* image();
  QRgb currentColor() const { return color_; }
  POINTL currentPosition() const { return position_; }

 private:
  // Made the first time a batch is drawn in bands.
  void makeBands();
  // The image was written by other means than the rasters.
  void forgetPixels();

  QImage* image_;
  QRgb color_;
  POINTL position_{0, 0};
  std::unique_ptr<SkippingRaster> raster_;
  // The lower and the upper half of the image, for batches. What they know
  // of the pixels and what raster_ knows stop holding when the other draws:
  // bandsDrewLast_ is true while only the bands have drawn since raster_
  // last knew the pixels, false while the bands' knowledge is stale.
  std::unique_ptr<SkippingRaster> bands_[2];
  bool bandsDrewLast_ = false;
};
