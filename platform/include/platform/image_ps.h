// A presentation space that draws into a QImage: what WinBeginPaint hands
// out for a window's backing image, and what tests and benchmarks can draw
// into directly.
#pragma once

#include <QImage>
#include <QRgb>
#include <vector>

#include "platform/gpi.h"

// The fixed colour table behind the CLR_ indexes (CLR_WHITE, CLR_BLACK and
// 0 to 15). Returns false, leaving *rgb alone, for any other index.
bool colorOfIndex(LONG index, QRgb* rgb);

// Lines are not drawn one by one: GpiLine adds the line to a batch of the
// current colour, and the batch is drawn as a whole (on two threads when it
// is large) before anything whose result could depend on it: a change of
// colour, a fill, a read of the image through image(), flush(), and the end
// of the presentation space. The pixels are those of drawing each line at
// once. Code that reads the image by other means calls flush() first.
class ImagePresentationSpace final : public PresentationSpace {
 public:
  // `image` must be in QImage::Format_RGB32 and outlive the presentation
  // space. Drawing starts in CLR_NEUTRAL at (0, 0).
  explicit ImagePresentationSpace(QImage* image);
  ~ImagePresentationSpace() override;
  ImagePresentationSpace(const ImagePresentationSpace&) = delete;
  ImagePresentationSpace& operator=(const ImagePresentationSpace&) = delete;

  // An index outside the table leaves the colour as it was.
  void setColor(LONG color) override;
  void move(POINTL point) override;
  void line(POINTL point) override;

  // Fills the rectangle (xRight and yTop exclusive), clipped to the image.
  void fillRect(const RECTL& rect, LONG color);

  // Draws the lines still held back.
  void flush();

  // The image with every line so far drawn.
  QImage* image();
  QRgb currentColor() const { return color_; }
  POINTL currentPosition() const { return position_; }

 private:
  QImage* image_;
  QRgb color_;
  POINTL position_{0, 0};
  // The lines held back, all of colour_: start and end of each in turn.
  std::vector<POINTL> pending_;
};
