// Straight lines into 32-bit pixels, clipped to the image.
//
// QPainter's raster engine is too slow for pictures of many thousands of
// lines, so lines are set pixel by pixel. The pixels chosen are those of the
// whole, unclipped line: with the longer axis the major one, step i from the
// start (0 <= i <= M, M the major extent) sets the pixel whose minor offset
// is round(i * N / M) (N the minor extent, halves rounded up). Clipping only
// selects the steps that fall inside the image, so a line looks the same
// whether or not it reaches past the edge, and coordinates far outside cost
// nothing.
#pragma once

#ifndef PLATFORM_INTERNALS
#error "internal to the desktop layer: include its public calls from platform/include/platform"
#endif

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

// Where step i of a line lands across the major axis: its minor offset k
// and the remainder (2iN + M) mod 2M left over from rounding it.
struct StepPosition {
  std::int64_t across;
  std::int64_t remainder;
};

// The steps of a line that lie inside the image, in the terms of the rule
// above: major axis m (x when the line is at least as wide as high), minor
// axis n, both walked in the direction of the line.
struct LineSteps {
  bool xMajor;
  int majorSign;                        // +1 or -1: the direction of the steps along m
  int minorSign;                        // along n
  std::int64_t majorStart, minorStart;  // the line's first point in (m, n)
  std::int64_t major, minor;            // M >= N
  std::int64_t first, last;             // the steps inside, first <= last
  StepPosition atFirst, atLast;
};

// A walk along a line: the error term, below zero between steps, and a
// position (in the image, or a coordinate) that each step moves one of two
// ways.
struct ErrorWalk {
  std::int64_t error;
  std::ptrdiff_t position;

  // Adds twoN to the error; when that reaches zero the walk also moves
  // along the minor axis and the error drops by 2M (carryError = 2N - 2M).
  // Which of the two happens follows the slope in a pattern that branch
  // prediction guesses badly, and a missed guess costs more than a pixel,
  // so both outcomes are computed and one is picked with conditional moves.
  // (A walk over several steps at once adds their sum of 2N instead.)
  void step(std::int64_t twoN, std::int64_t carryError, std::ptrdiff_t straightStep, std::ptrdiff_t diagonalStep) {
    std::int64_t next = error + twoN;
    const std::int64_t carried = error + carryError;
    std::ptrdiff_t move = straightStep;
#if defined(__x86_64__)
    // Compilers turn the plain form below into a branch here.
    asm("test %[next], %[next]\n\t"
        "cmovns %[carried], %[next]\n\t"
        "cmovns %[diagonal], %[move]"
        : [next] "+r"(next), [move] "+r"(move)
        : [carried] "r"(carried), [diagonal] "r"(diagonalStep)
        : "cc");
#else
    if (next >= 0) {
      next = carried;
      move = diagonalStep;
    }
#endif
    error = next;
    position += move;
  }
};

// The part of an image a line is clipped to: columns 0 to width - 1 and
// rows bottom to top - 1 (a band of the image when it is drawn in bands).
struct ClipArea {
  int width;
  int bottom;
  int top;
};

// Fills *steps and returns true when some step of the line from `from` to
// `to` lies inside the area (not empty).
bool clipLine(ClipArea area, POINTL from, POINTL to, LineSteps* steps);

// Sets the pixels of the line from `from` to `to` (both ends included; a
// line of zero length is its one pixel) to `pixel`. Coordinates are window
// coordinates: (0, 0) is the lower-left pixel and y grows upward. `bits`
// points at the top row; `stride` is the distance between rows in pixels.
void rasterLine(std::uint32_t* bits, int width, int height, std::ptrdiff_t stride, POINTL from, POINTL to,
                std::uint32_t pixel);
