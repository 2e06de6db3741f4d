#include "model/view_transform.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "model/wrapping.h"

namespace {

void scaleRecord(LineRecord* r, double factor) {
  for (std::int32_t* c : {&r->x1, &r->y1, &r->z1, &r->x2, &r->y2, &r->z2}) *c = truncateToInt32(*c * factor);
}

struct Rotation {
  double r11, r12, r13, r21, r22, r23, r31, r32, r33;

  void apply(std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t* outX, std::int32_t* outY,
             std::int32_t* outZ) const {
    *outX = truncateToInt32(r11 * x + r12 * y + r13 * z);
    *outY = truncateToInt32(r21 * x + r22 * y + r23 * z);
    *outZ = truncateToInt32(r31 * x + r32 * y + r33 * z);
  }

  void apply(const LineRecord& in, LineRecord* out) const {
    apply(in.x1, in.y1, in.z1, &out->x1, &out->y1, &out->z1);
    apply(in.x2, in.y2, in.z2, &out->x2, &out->y2, &out->z2);
  }
};

// Rx(angleX) Ry(angleY) Rz(angleZ), each coefficient rounded to single
// precision once: the point turns about Z first, then Y, then X.
Rotation rotationFor(float angleX, float angleY, float angleZ) {
  // The double-precision sine and cosine of each single-precision angle.
  const double x = angleX, y = angleY, z = angleZ;
  const double sX = std::sin(x), cX = std::cos(x);
  const double sY = std::sin(y), cY = std::cos(y);
  const double sZ = std::sin(z), cZ = std::cos(z);
  auto single = [](double v) { return static_cast<double>(static_cast<float>(v)); };
  return {single(cZ * cY),
          single(-cY * sZ),
          single(sY),
          single(sX * sY * cZ + cX * sZ),
          single(cX * cZ - sX * sY * sZ),
          single(-sX * cY),
          single(sX * sZ - cX * sY * cZ),
          single(cX * sY * sZ + sX * cZ),
          single(cX * cY)};
}

// One line's steps after the rotation, shared by the single operations and
// by the whole chain.
void shiftRecord(LineRecord& r, double offset) {
  r.z1 = truncateToInt32(r.z1 + offset);
  r.z2 = truncateToInt32(r.z2 + offset);
}

void projectRecord(LineRecord& r, double distance) {
  const double q1 = r.z1 / distance;
  const double q2 = r.z2 / distance;
  r.x1 = truncateToInt32(r.x1 - r.x1 * q1);
  r.y1 = truncateToInt32(r.y1 - r.y1 * q1);
  r.x2 = truncateToInt32(r.x2 - r.x2 * q2);
  r.y2 = truncateToInt32(r.y2 - r.y2 * q2);
}

void translateRecord(LineRecord& r, std::int32_t dx, std::int32_t dy) {
  r.x1 = addWrapped(r.x1, dx);
  r.x2 = addWrapped(r.x2, dx);
  r.y1 = addWrapped(r.y1, dy);
  r.y2 = addWrapped(r.y2, dy);
}

// Adding 0.0 to an integer and truncating gives the integer back, and a
// distance of 0 means no perspective, so either step may be left out.
struct ViewSteps {
  bool shift;
  double offset;
  bool project;
  double distance;
  std::int32_t dx;
  std::int32_t dy;

  ViewSteps(float depthOffset, std::int32_t viewDistance, std::int32_t moveX, std::int32_t moveY)
      : shift(depthOffset != 0.0f), offset(depthOffset), project(viewDistance != 0), distance(viewDistance),
        dx(moveX), dy(moveY) {}

  void apply(LineRecord& r) const {
    if (shift) shiftRecord(r, offset);
    if (project) projectRecord(r, distance);
    translateRecord(r, dx, dy);
  }
};

}  // namespace

void scaleToPane(WireObject* object, const RECTL* pane) {
  if (!pane || pane->xRight == 0 || pane->yTop == 0) return;
  const float factor = static_cast<float>(std::min(pane->xRight, pane->yTop) / 2000.0);
  for (WireLine* line = object->head; line; line = line->next) scaleRecord(&line->line, factor);
}

void fitToPane(WireObject* object, const RECTL* pane, float margin, std::int32_t limitMargin) {
  if (pane->xRight == 0 || pane->yTop == 0) return;
  const double smaller = std::min(pane->xRight, pane->yTop);
  const LineRecord* e = object->bounds;
  // Extents are differences of 32-bit values; they are formed in double so
  // that they cannot overflow.
  const float rx = static_cast<float>((static_cast<double>(e[0].x2) - e[0].x1) / smaller);
  const float ry = static_cast<float>((static_cast<double>(e[0].y2) - e[1].y1) / smaller);
  const float rz = static_cast<float>((static_cast<double>(e[2].z2) - e[0].z2) / smaller);
  float largest = rx > ry ? rx : ry;
  if (largest < rz) largest = rz;
  if (largest == 0.0f) return;
  if (limitMargin && margin > 1.0f) margin = 1.0f;
  const float factor = static_cast<float>(static_cast<double>(margin) / largest);
  for (WireLine* line = object->head; line; line = line->next) scaleRecord(&line->line, factor);
  for (LineRecord& edge : object->bounds) scaleRecord(&edge, factor);
}

void rotateObject(const WireObject* source, WireObject* destination, float angleX, float angleY,
                  float angleZ) {
  const Rotation rotation = rotationFor(angleX, angleY, angleZ);
  const WireLine* from = source->head;
  WireLine* to = destination->head;
  for (; from && to; from = from->next, to = to->next) rotation.apply(from->line, &to->line);
  for (int i = 0; i < 4; ++i) rotation.apply(source->bounds[i], &destination->bounds[i]);
}

void shiftDepth(WireObject* object, float offset) {
  // The usual offset of zero needs no pass over the lines.
  if (offset == 0.0f) return;
  for (WireLine* line = object->head; line; line = line->next) shiftRecord(line->line, offset);
}

void projectPerspective(WireObject* object, std::int32_t distance) {
  if (distance == 0) return;
  for (WireLine* line = object->head; line; line = line->next) projectRecord(line->line, distance);
}

void translateLines(WireObject* object, std::int32_t dx, std::int32_t dy) {
  for (WireLine* line = object->head; line; line = line->next) translateRecord(line->line, dx, dy);
}

void transformForView(const WireObject* source, WireObject* destination, float angleX, float angleY, float angleZ,
                      float depthOffset, std::int32_t distance, std::int32_t dx, std::int32_t dy) {
  const Rotation rotation = rotationFor(angleX, angleY, angleZ);
  const ViewSteps steps(depthOffset, distance, dx, dy);
  const WireLine* from = source->head;
  WireLine* to = destination->head;
  for (; from && to; from = from->next, to = to->next) {
    rotation.apply(from->line, &to->line);
    steps.apply(to->line);
  }
  // Lines of a longer destination are not turned, but the later steps
  // still reach them, as they would one operation after another.
  for (; to; to = to->next) steps.apply(to->line);
  for (int i = 0; i < 4; ++i) rotation.apply(source->bounds[i], &destination->bounds[i]);
}

void drawLines(const WireObject* object, HPS hps) {
  for (const WireLine* line = object->head; line; line = line->next) {
    const POINTL start{line->line.x1, line->line.y1};
    const POINTL end{line->line.x2, line->line.y2};
    GpiMove(hps, &start);
    GpiLine(hps, &end);
  }
}
