// A presentation space that keeps the lines drawn into it instead of
// setting pixels: what the saver sends an X server, which draws the
// segments itself. Sending a frame's few hundred segments costs a fraction
// of sending its pixels, and erasing a frame is drawing its segments again
// in black.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gpi.h"

// One line in window pixels, origin at the upper left and y downward, as X
// takes it (the same layout as Xlib's XSegment).
struct Segment {
  std::int16_t x1, y1, x2, y2;
};

// The lines drawn in one colour, one after another.
struct SegmentRun {
  LONG color;
  std::vector<Segment> segments;
};

class SegmentSpace final : public PresentationSpace {
 public:
  // Lines are clipped to a window of width x height pixels (origin at the
  // lower left, y upward, as the model draws); lines wholly outside it are
  // dropped. Coordinates far outside would not fit X's 16 bits.
  SegmentSpace(std::int32_t width, std::int32_t height);

  void setColor(LONG color) override;
  void move(POINTL point) override;
  void line(POINTL point) override;

  // The runs in drawing order; a colour set again starts a run only when
  // a line follows it.
  const std::vector<SegmentRun>& runs() const { return runs_; }
  // Forgets the lines, keeping the size, the colour and the position.
  void clear();

 private:
  std::int32_t width_, height_;
  LONG color_ = CLR_NEUTRAL;
  POINTL position_{0, 0};
  std::vector<SegmentRun> runs_;
};
