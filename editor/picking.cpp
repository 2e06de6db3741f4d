// A click picks the line whose drawn segment passes nearest, measured as
// the distance from the point to the segment (not to its endless line), so
// a click beyond a segment's end does not pick it.
#include "editor/picking.h"

#include <cmath>

namespace {

double squaredDistanceToSegment(double px, double py, const LineRecord& line) {
  const double ax = line.x1, ay = line.y1;
  const double dx = line.x2 - ax, dy = line.y2 - ay;
  const double length = dx * dx + dy * dy;
  double t = 0.0;
  if (length > 0.0) {
    t = ((px - ax) * dx + (py - ay) * dy) / length;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
  }
  const double ex = ax + t * dx - px, ey = ay + t * dy - py;
  return ex * ex + ey * ey;
}

}  // namespace

LONG pickLine(const WireObject* drawn, double atX, double atY, double tolerance) {
  if (!drawn) return -1;
  // Most lines are far away: both their ends lie beyond one side of the
  // square round the point, which whole-number comparisons tell.
  const auto left = static_cast<LONG>(std::floor(atX - tolerance)), right = static_cast<LONG>(std::ceil(atX + tolerance));
  const auto bottom = static_cast<LONG>(std::floor(atY - tolerance)), top = static_cast<LONG>(std::ceil(atY + tolerance));
  double best = tolerance * tolerance;
  LONG found = -1;
  LONG index = 0;
  for (const WireLine* line = drawn->head; line; line = line->next, ++index) {
    const LineRecord& l = line->line;
    if ((l.x1 < left && l.x2 < left) || (l.x1 > right && l.x2 > right) || (l.y1 < bottom && l.y2 < bottom) ||
        (l.y1 > top && l.y2 > top))
      continue;
    const double distance = squaredDistanceToSegment(atX, atY, l);
    if (distance < best || (found < 0 && distance <= best)) {
      best = distance;
      found = index;
    }
  }
  return found;
}
