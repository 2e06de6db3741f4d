#include "model/view_transform.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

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

#if defined(__SSE2__)
// The chain for both points of a line side by side, in the two lanes of SSE2
// registers. Each lane does exactly the scalar arithmetic (the same products
// and sums in the same order, each rounded once), so the results are the
// same; it simply halves the instructions of the preview's hot loop.
class PairedChain {
 public:
  PairedChain(const Rotation& r, const ViewSteps& steps)
      : r11_(_mm_set1_pd(r.r11)), r12_(_mm_set1_pd(r.r12)), r13_(_mm_set1_pd(r.r13)),
        r21_(_mm_set1_pd(r.r21)), r22_(_mm_set1_pd(r.r22)), r23_(_mm_set1_pd(r.r23)),
        r31_(_mm_set1_pd(r.r31)), r32_(_mm_set1_pd(r.r32)), r33_(_mm_set1_pd(r.r33)),
        offset_(_mm_set1_pd(steps.offset)), distance_(_mm_set1_pd(steps.distance)),
        dx_(_mm_set1_epi32(steps.dx)), dy_(_mm_set1_epi32(steps.dy)), shift_(steps.shift),
        project_(steps.project) {}

  // False when a value left the 32-bit range: the caller then takes the
  // scalar path, which saturates.
  bool apply(const LineRecord& in, LineRecord* out) const {
    const __m128d x = _mm_set_pd(in.x2, in.x1);
    const __m128d y = _mm_set_pd(in.y2, in.y1);
    const __m128d z = _mm_set_pd(in.z2, in.z1);
    __m128i turnedX = truncate(sum(r11_, x, r12_, y, r13_, z));
    __m128i turnedY = truncate(sum(r21_, x, r22_, y, r23_, z));
    __m128i turnedZ = truncate(sum(r31_, x, r32_, y, r33_, z));
    __m128i overflow = _mm_or_si128(outOfRange(turnedX), _mm_or_si128(outOfRange(turnedY), outOfRange(turnedZ)));
    if (shift_) {
      turnedZ = truncate(_mm_add_pd(_mm_cvtepi32_pd(turnedZ), offset_));
      overflow = _mm_or_si128(overflow, outOfRange(turnedZ));
    }
    if (project_) {
      const __m128d px = _mm_cvtepi32_pd(turnedX);
      const __m128d py = _mm_cvtepi32_pd(turnedY);
      const __m128d q = _mm_div_pd(_mm_cvtepi32_pd(turnedZ), distance_);
      turnedX = truncate(_mm_sub_pd(px, _mm_mul_pd(px, q)));
      turnedY = truncate(_mm_sub_pd(py, _mm_mul_pd(py, q)));
      overflow = _mm_or_si128(overflow, _mm_or_si128(outOfRange(turnedX), outOfRange(turnedY)));
    }
    if (_mm_movemask_epi8(overflow) & 0xFF) return false;
    const __m128i movedX = _mm_add_epi32(turnedX, dx_);
    const __m128i movedY = _mm_add_epi32(turnedY, dy_);
    out->x1 = _mm_cvtsi128_si32(movedX);
    out->x2 = _mm_cvtsi128_si32(_mm_srli_si128(movedX, 4));
    out->y1 = _mm_cvtsi128_si32(movedY);
    out->y2 = _mm_cvtsi128_si32(_mm_srli_si128(movedY, 4));
    out->z1 = _mm_cvtsi128_si32(turnedZ);
    out->z2 = _mm_cvtsi128_si32(_mm_srli_si128(turnedZ, 4));
    return true;
  }

 private:
  static __m128d sum(__m128d a, __m128d x, __m128d b, __m128d y, __m128d c, __m128d z) {
    return _mm_add_pd(_mm_add_pd(_mm_mul_pd(a, x), _mm_mul_pd(b, y)), _mm_mul_pd(c, z));
  }
  // Truncation toward zero into the two low 32-bit lanes.
  static __m128i truncate(__m128d v) { return _mm_cvttpd_epi32(v); }
  // The conversion's answer for out-of-range values; only the two low lanes
  // carry results, so only their bytes are looked at.
  static __m128i outOfRange(__m128i v) { return _mm_cmpeq_epi32(v, _mm_set1_epi32(INT32_MIN)); }

  __m128d r11_, r12_, r13_, r21_, r22_, r23_, r31_, r32_, r33_;
  __m128d offset_, distance_;
  __m128i dx_, dy_;
  bool shift_, project_;
};
#endif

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

namespace {

// The chain for every line, as transformForView describes it; each line of
// the destination goes to onLine once it is done.
template <typename OnLine>
void transformLines(const WireObject* source, WireObject* destination, const Rotation& rotation,
                    const ViewSteps& steps, OnLine onLine) {
  const WireLine* from = source->head;
  WireLine* to = destination->head;
#if defined(__SSE2__)
  const PairedChain paired(rotation, steps);
  for (; from && to; from = from->next, to = to->next) {
    if (!paired.apply(from->line, &to->line)) [[unlikely]] {
      rotation.apply(from->line, &to->line);
      steps.apply(to->line);
    }
    onLine(to->line);
  }
#else
  for (; from && to; from = from->next, to = to->next) {
    rotation.apply(from->line, &to->line);
    steps.apply(to->line);
    onLine(to->line);
  }
#endif
  // Lines of a longer destination are not turned, but the later steps
  // still reach them, as they would one operation after another.
  for (; to; to = to->next) {
    steps.apply(to->line);
    onLine(to->line);
  }
  for (int i = 0; i < 4; ++i) rotation.apply(source->bounds[i], &destination->bounds[i]);
}

// Lines handed to GpiPolyLineDisjoint in batches, so that a presentation
// space may spread a large one over both cores. The first batch, on the
// stack, holds a small object; after it come batches of a bounded size on
// the heap, which keeps what a million lines take for drawing to a few
// hundred KiB.
class LineBatches {
 public:
  explicit LineBatches(HPS hps) : hps_(hps) {}

  void add(const LineRecord& line) {
    if (count_ == room_) flush();
    points_[count_++] = {line.x1, line.y1};
    points_[count_++] = {line.x2, line.y2};
  }

  // Draws the lines added since the last batch went out.
  void finish() {
    GpiPolyLineDisjoint(hps_, count_, points_);
    count_ = 0;
  }

 private:
  static constexpr LONG kFirstLines = 256;
  static constexpr LONG kLines = 16384;

  void flush() {
    finish();
    if (heap_.empty()) {
      heap_.resize(2 * kLines);
      points_ = heap_.data();
      room_ = 2 * kLines;
    }
  }

  HPS hps_;
  POINTL first_[2 * kFirstLines] = {};
  std::vector<POINTL> heap_;
  POINTL* points_ = first_;
  LONG count_ = 0;
  LONG room_ = 2 * kFirstLines;
};

}  // namespace

void transformForView(const WireObject* source, WireObject* destination, float angleX, float angleY, float angleZ,
                      float depthOffset, std::int32_t distance, std::int32_t dx, std::int32_t dy) {
  transformLines(source, destination, rotationFor(angleX, angleY, angleZ), ViewSteps(depthOffset, distance, dx, dy),
                 [](const LineRecord&) {});
}

void transformAndDrawForView(const WireObject* source, WireObject* destination, float angleX, float angleY,
                             float angleZ, float depthOffset, std::int32_t distance, std::int32_t dx, std::int32_t dy,
                             HPS hps) {
  LineBatches batches(hps);
  transformLines(source, destination, rotationFor(angleX, angleY, angleZ), ViewSteps(depthOffset, distance, dx, dy),
                 [&batches](const LineRecord& line) { batches.add(line); });
  batches.finish();
}

void drawLines(const WireObject* object, HPS hps) {
  LineBatches batches(hps);
  for (const WireLine* line = object->head; line; line = line->next) batches.add(line->line);
  batches.finish();
}
