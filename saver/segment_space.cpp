#include "saver/segment_space.h"

namespace {

// Cuts the line from a to b down to the part inside 0..right x 0..top
// (Liang-Barsky). False when no part of it is inside.
bool clipLine(double right, double top, double* ax, double* ay, double* bx, double* by) {
  const double dx = *bx - *ax, dy = *by - *ay;
  double enter = 0, leave = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {*ax, right - *ax, *ay, top - *ay};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;  // parallel to this edge and outside it
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      if (t > leave) return false;
      if (t > enter) enter = t;
    } else {
      if (t < enter) return false;
      if (t < leave) leave = t;
    }
  }
  const double x0 = *ax, y0 = *ay;
  *ax = x0 + enter * dx;
  *ay = y0 + enter * dy;
  *bx = x0 + leave * dx;
  *by = y0 + leave * dy;
  return true;
}

std::int16_t pixel(double coordinate) { return static_cast<std::int16_t>(coordinate + 0.5); }

}  // namespace

SegmentSpace::SegmentSpace(std::int32_t width, std::int32_t height) : width_(width), height_(height) {}

void SegmentSpace::setColor(LONG color) { color_ = color; }

void SegmentSpace::move(POINTL point) { position_ = point; }

void SegmentSpace::line(POINTL point) {
  double ax = position_.x, ay = position_.y, bx = point.x, by = point.y;
  position_ = point;
  if (width_ <= 0 || height_ <= 0 || !clipLine(width_ - 1, height_ - 1, &ax, &ay, &bx, &by)) return;
  if (runs_.empty() || runs_.back().color != color_) runs_.push_back(SegmentRun{color_, {}});
  const std::int32_t bottom = height_ - 1;
  runs_.back().segments.push_back(Segment{pixel(ax), pixel(bottom - ay), pixel(bx), pixel(bottom - by)});
}

void SegmentSpace::clear() { runs_.clear(); }
