// The bounding box kept in WireObject::bounds, and the two operations that
// derive from it: centring the object and widening the box to a cube.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "model/extremes.h"
#include "model/wire_object.h"
#include "model/wrapping.h"

namespace {

// Every operation that reads the box back takes the extremes from these
// fixed places, so a box that was turned or scaled is read the same way.
Extremes readExtremes(const WireObject* object) {
  const LineRecord* e = object->bounds;
  return {e[0].x1, e[0].x2, e[1].y1, e[0].y1, e[0].z1, e[2].z1};
}

void writeEdges(WireObject* object, const Extremes& x) {
  object->bounds[0] = {x.minX, x.maxY, x.minZ, x.maxX, x.maxY, x.minZ};
  object->bounds[1] = {x.minX, x.minY, x.minZ, x.maxX, x.minY, x.minZ};
  object->bounds[2] = {x.minX, x.maxY, x.maxZ, x.maxX, x.maxY, x.maxZ};
  object->bounds[3] = {x.minX, x.minY, x.maxZ, x.maxX, x.minY, x.maxZ};
}

// The shift that brings the midpoint of [low, high] to zero: the midpoint is
// truncated toward zero before its sign is changed.
std::int32_t centringShift(std::int32_t low, std::int32_t high) {
  return static_cast<std::int32_t>(-((static_cast<std::int64_t>(low) + high) / 2));
}

void shiftRecord(LineRecord* r, std::int32_t dx, std::int32_t dy, std::int32_t dz) {
  r->x1 = addWrapped(r->x1, dx);
  r->x2 = addWrapped(r->x2, dx);
  r->y1 = addWrapped(r->y1, dy);
  r->y2 = addWrapped(r->y2, dy);
  r->z1 = addWrapped(r->z1, dz);
  r->z2 = addWrapped(r->z2, dz);
}

}  // namespace

Extremes lineExtremes(const WireObject* object) {
  const LineRecord& first = object->head->line;
  Extremes x{first.x1, first.x1, first.y1, first.y1, first.z1, first.z1};
  for (const WireLine* line = object->head; line; line = line->next) {
    const LineRecord& r = line->line;
    x.minX = std::min({x.minX, r.x1, r.x2});
    x.maxX = std::max({x.maxX, r.x1, r.x2});
    x.minY = std::min({x.minY, r.y1, r.y2});
    x.maxY = std::max({x.maxY, r.y1, r.y2});
    x.minZ = std::min({x.minZ, r.z1, r.z2});
    x.maxZ = std::max({x.maxZ, r.z1, r.z2});
  }
  return x;
}

void computeBounds(WireObject* object) {
  if (!object || !object->head) return;
  writeEdges(object, lineExtremes(object));
}

void centreObject(WireObject* object) {
  if (!object) return;
  const Extremes x = readExtremes(object);
  const std::int32_t dx = centringShift(x.minX, x.maxX);
  const std::int32_t dy = centringShift(x.minY, x.maxY);
  const std::int32_t dz = centringShift(x.minZ, x.maxZ);
  for (WireLine* line = object->head; line; line = line->next) shiftRecord(&line->line, dx, dy, dz);
  for (LineRecord& edge : object->bounds) shiftRecord(&edge, dx, dy, dz);
}

void cubeBounds(WireObject* object) {
  if (!object || !object->head) return;
  const Extremes x = readExtremes(object);
  const std::int64_t low = std::min({x.minX, x.minY, x.minZ});
  const std::int64_t high = std::max({x.maxX, x.maxY, x.maxZ});
  const std::int64_t h = high >= std::llabs(low) ? high : -low;
  // h times the double nearest 1.42 (a little below it), truncated: with a
  // 64-bit significand that is the largest integer strictly below 1.42 h,
  // which exact integer arithmetic gives directly.
  const std::int64_t wide = h > 0 ? (142 * h - 1) / 100 : 0;
  const std::int32_t half = static_cast<std::int32_t>(std::min<std::int64_t>(wide, INT32_MAX));
  writeEdges(object, {-half, half, -half, half, -half, half});
}
