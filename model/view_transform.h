// Turning a wireframe object into line segments on a window: scaling to the
// pane, rotation, depth shift, perspective, moving the origin to the pane
// centre, drawing.
//
// Factors and rotation coefficients are single precision, rounded once when
// computed; the products and sums that give a coordinate are formed in double
// precision and truncated toward zero. Every operation is one pass over the
// lines, in place, without allocation. Results beyond the 32-bit range (only
// absurd input reaches them) saturate at its limits.
#pragma once

#include <cstdint>

#include "model/wire_object.h"
#include "platform/gpi.h"

// Multiplies every line coordinate by min(width, height) / 2000. A null or
// empty rectangle changes nothing; bounds are not touched.
void scaleToPane(WireObject* object, const RECTL* pane);

// Scales lines and bounds so that the largest extent of the box becomes
// margin times the smaller pane dimension. With limitMargin set a margin
// above 1.0 counts as 1.0. An empty pane or an all-zero box changes nothing.
void fitToPane(WireObject* object, const RECTL* pane, float margin, std::int32_t limitMargin);

// Writes into destination's lines (paired by position) and bounds the
// source's, turned about Z, then Y, then X (fixed axes). Stops at the
// shorter of the two lists.
void rotateObject(const WireObject* source, WireObject* destination, float angleX, float angleY,
                  float angleZ);

// Adds offset to z of every line point.
void shiftDepth(WireObject* object, float offset);

// Foreshortens x and y of every point linearly by its depth: x (1 - z / d).
// A distance of 0 leaves the object as it is.
void projectPerspective(WireObject* object, std::int32_t distance);

// Adds dx to every x and dy to every y of the lines (32-bit arithmetic).
void translateLines(WireObject* object, std::int32_t dx, std::int32_t dy);

// The whole chain of a paint in one pass over the lines: rotateObject,
// shiftDepth, projectPerspective and translateLines in that order, with
// exactly their results. One pass instead of four matters for large objects,
// whose paint is bound by memory traffic rather than arithmetic.
void transformForView(const WireObject* source, WireObject* destination, float angleX, float angleY, float angleZ,
                      float depthOffset, std::int32_t distance, std::int32_t dx, std::int32_t dy);

// transformForView, then drawLines of the destination, in one pass over
// the lines: a large object's paint is bound by memory traffic, and a
// second pass would read every line of the destination again.
void transformAndDrawForView(const WireObject* source, WireObject* destination, float angleX, float angleY,
                             float angleZ, float depthOffset, std::int32_t distance, std::int32_t dx, std::int32_t dy,
                             HPS hps);

// Draws every line, in list order, with GpiPolyLineDisjoint: the same as
// GpiMove to (x1, y1) and GpiLine to (x2, y2) for each.
void drawLines(const WireObject* object, HPS hps);
