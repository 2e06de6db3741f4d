// A click picks the line whose drawn segment passes nearest, measured as
// the distance from the point to the segment (not to its endless line), so
// a click beyond a segment's end does not pick it.
#include "editor/picking.h"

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
  double best = tolerance * tolerance;
  LONG found = -1;
  LONG index = 0;
  for (const WireLine* line = drawn->head; line; line = line->next, ++index) {
    const LineRecord& l = line->line;
    // Most lines are far away: their box, widened by the tolerance, does
    // not hold the point, which costs four comparisons.
    const double left = l.x1 < l.x2 ? l.x1 : l.x2, right = l.x1 < l.x2 ? l.x2 : l.x1;
    const double bottom = l.y1 < l.y2 ? l.y1 : l.y2, top = l.y1 < l.y2 ? l.y2 : l.y1;
    if (atX < left - tolerance || atX > right + tolerance || atY < bottom - tolerance || atY > top + tolerance) continue;
    const double distance = squaredDistanceToSegment(atX, atY, l);
    if (distance < best || (found < 0 && distance <= best)) {
      best = distance;
      found = index;
    }
  }
  return found;
}
