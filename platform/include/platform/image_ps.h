// A presentation space that draws into a QImage: what WinBeginPaint hands
// out for a window's backing image, and what tests and benchmarks can draw
// into directly.
#pragma once

#include <QImage>
#include <QRgb>

#include "platform/gpi.h"

// The fixed colour table behind the CLR_ indexes (CLR_WHITE, CLR_BLACK and
// 0 to 15). Returns false, leaving *rgb alone, for any other index.
bool colorOfIndex(LONG index, QRgb* rgb);

class ImagePresentationSpace final : public PresentationSpace {
 public:
  // `image` must be in QImage::Format_RGB32 and outlive the presentation
  // space. Drawing starts in CLR_NEUTRAL at (0, 0).
  explicit ImagePresentationSpace(QImage* image);

  // An index outside the table leaves the colour as it was.
  void setColor(LONG color) override;
  void move(POINTL point) override;
  void line(POINTL point) override;

  // Fills the rectangle (xRight and yTop exclusive), clipped to the image.
  void fillRect(const RECTL& rect, LONG color);

  QImage* image() const { return image_; }
  QRgb currentColor() const { return color_; }
  POINTL currentPosition() const { return position_; }

 private:
  QImage* image_;
  QRgb color_;
  POINTL position_{0, 0};
};
