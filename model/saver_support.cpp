/*
 * Picks random colours, works out screen-edge shifts and writes text dumps of wireframe objects.
 * checkScreenEdges takes the extremes of the object's lines, adds the position to get a placed
 * range for each axis, and turns each range into one shift through wrapShift or keepInsideShift.
 * It leaves the position itself alone, so the caller has to apply the shifts. printList and
 * dumpList share formatPoints, but only dumpList goes through writePiece, so zero bytes appear
 * only in its files.
 */
#include "model/saver_support.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "model/extremes.h"
#include "model/wrapping.h"

std::int16_t chooseColor(std::int16_t code) {
  if (code < 15) return code;
  // Drawn after the early return, so a plain colour index does not advance the program's random
  // sequence.
  const int r = std::rand();
  if (code == 15) return static_cast<std::int16_t>(r % 15);
  if (code == 16) return static_cast<std::int16_t>(7 + r % 8);
  return static_cast<std::int16_t>(r % 7);
}

namespace {

struct PlacedRange {
  std::int32_t low;
  std::int32_t high;
};

// The sum is made in double, which holds every 32-bit integer exactly; in float, coordinates
// beyond 2^24 could lose their last digits.
PlacedRange place(std::int32_t low, std::int32_t high, float position) {
  return {truncateToInt32(low + static_cast<double>(position)),
          truncateToInt32(high + static_cast<double>(position))};
}

// Shifts are differences of 32-bit values, worked out in 64 bits and stored
// back with the machine's wrap-around.
std::int32_t difference(std::int64_t a, std::int64_t b) { return static_cast<std::int32_t>(a - b); }

// Acts only when the whole range has left the screen. With limit 640, 650..700 gets -700 and lands
// on -50..0, touching the near edge; -50..-10 gets 690 and lands on 640..680.
std::int32_t wrapShift(PlacedRange r, std::int32_t limit) {
  if (r.low > limit) return difference(0, r.high);
  if (r.high < 0) return difference(limit, r.low);
  return 0;
}

// The low side is tested first and wins when the range sticks out at both ends: -20..700 within
// 0..640 gets 20 and becomes 0..720.
std::int32_t keepInsideShift(PlacedRange r, std::int32_t lowLimit, std::int32_t highLimit) {
  if (r.low < lowLimit) return difference(lowLimit, r.low);
  if (r.high > highLimit) return difference(highLimit, r.high);
  return 0;
}

}  // namespace

void checkScreenEdges(const WireObject* object, ObjectPlacement* placement, std::int32_t wrap) {
  const Extremes e = lineExtremes(object);
  const PlacedRange x = place(e.minX, e.maxX, placement->posX);
  const PlacedRange y = place(e.minY, e.maxY, placement->posY);
  const PlacedRange z = place(e.minZ, e.maxZ, placement->posZ);
  if (wrap) {
    placement->shiftX = wrapShift(x, placement->width);
    placement->shiftY = wrapShift(y, placement->height);
  } else {
    placement->shiftX = keepInsideShift(x, 0, placement->width);
    placement->shiftY = keepInsideShift(y, 0, placement->height);
  }
  placement->shiftZ = keepInsideShift(z, 1, placement->depth);
}

namespace {

constexpr const char* kRule = "============================================\n";

std::string formatPoints(const char* mark, const LineRecord& r) {
  // For 32-bit values and a three-character mark the longest text is 82 characters: 66 for six
  // numbers of 11 and 16 for the mark, spaces and newlines.
  char text[96];
  std::snprintf(text, sizeof text, "%s\n   %d %d %d\n   %d %d %d\n", mark, r.x1, r.y1, r.z1, r.x2, r.y2,
                r.z2);
  return text;
}

// Writes the piece followed by its terminating zero byte, which the dump
// format keeps after every piece.
void writePiece(std::FILE* file, const std::string& piece) {
  std::fwrite(piece.c_str(), 1, piece.size() + 1, file);
}

}  // namespace

void printList(const WireObject* object) {
  if (!object || !object->head) return;
  std::fputs(kRule, stdout);
  for (const WireLine* line = object->head; line; line = line->next)
    std::fputs(formatPoints("***", line->line).c_str(), stdout);
}

void dumpList(const WireObject* object, const char* fileName, const char* title, std::int32_t append) {
  std::FILE* file = std::fopen(fileName, append ? "a" : "w");
  if (!file) return;
  writePiece(file, kRule);
  if (title) writePiece(file, std::string(title) + "\n");
  if (!object) {
    writePiece(file, "dumpList() Null anchor!\n");
  } else if (!object->head) {
    writePiece(file, "dumpList() Null head pointer!\n");
  } else {
    writePiece(file, "---Bounds:   \n");
    for (const LineRecord& edge : object->bounds) writePiece(file, formatPoints("---", edge));
    for (const WireLine* line = object->head; line; line = line->next)
      writePiece(file, formatPoints("***", line->line));
  }
  std::fclose(file);
}
