// Helpers for the screen saver that animates wireframe objects: a colour
// choice, a screen-edge test and two debugging dumps. The editor uses none.
#pragma once

#include <cstdint>

#include "model/wire_object.h"

// Values exchanged with checkScreenEdges. The caller owns the record; the
// function writes only the three shifts.
struct ObjectPlacement {
  std::int32_t width;   // x is to stay within 0..width
  std::int32_t height;  // y is to stay within 0..height
  std::int32_t depth;   // z is to stay within 1..depth
  std::int32_t reserved1;  // the caller's own
  std::int32_t reserved2;
  std::int32_t reserved3;
  std::int32_t shiftX;  // results
  std::int32_t shiftY;
  std::int32_t shiftZ;
  float posX;  // the object's position, added to its coordinates
  float posY;
  float posZ;
};

// Codes below 15 are colour indexes and come back unchanged; 15 picks one of
// 0..14 at random, 16 one of 7..14, 17 and above one of 0..6. The random
// generator is the standard one, seeded by the program.
std::int16_t chooseColor(std::int16_t code);

// Works out how far the placed object must move to stay on the screen (wrap
// zero) or to re-enter from the opposite edge (wrap nonzero; x and y only).
// z always stays within 1..depth. The object must have a line.
void checkScreenEdges(const WireObject* object, ObjectPlacement* placement, std::int32_t wrap);

// Prints every line to standard output. An absent or empty object prints
// nothing.
void printList(const WireObject* object);

// Dumps the bounds and every line to a file, replacing it or appending to it.
// Each piece of text is written with its terminating zero byte. A file that
// cannot be opened is silently skipped: the dump is a debugging aid.
void dumpList(const WireObject* object, const char* fileName, const char* title, std::int32_t append);
