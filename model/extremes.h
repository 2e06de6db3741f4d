// The extent of an object's lines along each axis: what its bounding box is
// made from, and what the screen saver keeps on the screen.
#pragma once

#include <cstdint>

#include "model/wire_object.h"

struct Extremes {
  std::int32_t minX, maxX, minY, maxY, minZ, maxZ;
};

// The smallest and largest x, y and z over both points of every line.
// `object` must have at least one line.
Extremes lineExtremes(const WireObject* object);
