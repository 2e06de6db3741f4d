// Wireframe objects: a list of straight 3-D lines with a header of settings
// and a bounding box, and the operations that build, copy and measure them.
//
// Plain records and free functions. An object owns its lines; each line is one
// heap block, so callers may hold a WireLine* as a handle to a single line
// until that line is removed or its object freed.
#pragma once

#include <cstdint>

// One straight line in model space: start point (x1, y1, z1) and end point
// (x2, y2, z2). (x1, y1) and (x2, y2) are adjacent so that each pair can be
// handed to the drawing calls as a point after projection.
struct LineRecord {
  std::int32_t x1;
  std::int32_t y1;
  std::int32_t z1;
  std::int32_t x2;
  std::int32_t y2;
  std::int32_t z2;
};

// One node of an object's doubly linked line list.
struct WireLine {
  WireLine* next;  // following line, null for the last
  WireLine* prev;  // preceding line, null for the first
  LineRecord line;
};

// The object's settings. The model gives them no meaning beyond the
// adjustments the file reader makes; editors carry them over unchanged.
struct ObjectHeader {
  std::uint16_t setting1;
  std::uint16_t setting2;
  std::uint16_t setting3;
  std::uint16_t setting4;
  std::uint16_t setting5;
  std::uint16_t setting6;
  std::uint16_t setting7;
  std::int16_t setting8;  // 0..17 after a read: a colour code
  std::int16_t setting9;  // 0..3 after a read
  std::int32_t settingFlag;  // 1 or 0 ("Y" or "N" in a file)
};

// The object record. An all-zero record is a valid empty object.
//
// bounds holds the box as last computed, as its four edges parallel to the X
// axis, so that the transforms can scale and turn it with the lines:
//   edge 0: (minX, maxY, minZ)-(maxX, maxY, minZ)
//   edge 1: (minX, minY, minZ)-(maxX, minY, minZ)
//   edge 2: (minX, maxY, maxZ)-(maxX, maxY, maxZ)
//   edge 3: (minX, minY, maxZ)-(maxX, minY, maxZ)
struct WireObject {
  WireLine* head;  // first line, null when there are none
  WireLine* tail;  // last line, null when there are none
  ObjectHeader header;
  LineRecord bounds[4];
  std::int32_t lineCount;  // records appended by the last file read
};

// Sets every field to zero or null. Frees nothing.
void clearObject(WireObject* object);

// Frees every line, then clears the whole record. A null object is ignored.
void freeLines(WireObject* object);

// Frees a heap object made by copyObject (or allocated with new and cleared)
// and nulls the caller's pointer. A null variable or pointer is ignored.
void freeObject(WireObject** object);

// Copy the record into a new line at the tail (append) or head (prepend) and
// return the new node's record. Neither touches bounds or lineCount. When no
// memory can be had, std::bad_alloc ends the program: no caller can go on
// with a line missing.
LineRecord* appendLine(WireObject* object, const LineRecord* record);
LineRecord* prependLine(WireObject* object, const LineRecord* record);

// Unlinks a line of this object and frees it.
void removeLine(WireObject* object, WireLine* line);

// Unlinks a line of this object without freeing it, so that it can go back
// later: the node keeps its own next and prev, which name the neighbours it
// had. The caller owns the node until reattachLine takes it back, or frees
// it with freeDetachedLine.
void detachLine(WireObject* object, WireLine* line);

// Links a detached line back between the neighbours it remembers. Those must
// be neighbours again, as they are when every change made to the list since
// the detach has been undone in reverse order.
void reattachLine(WireObject* object, WireLine* line);

// Frees a line that detachLine took out of its object.
void freeDetachedLine(WireLine* line);

// Allocates a copy of the source (header, bounds and lines in order;
// lineCount 0) and stores it in *copy, which is returned. An object already
// referenced by *copy is not freed: the caller frees it first.
WireObject** copyObject(const WireObject* source, WireObject** copy);

// Sets bounds from the extremes of all line points. An object without lines
// keeps its bounds.
void computeBounds(WireObject* object);

// Replaces bounds by a cube about the origin whose half-size is the largest
// absolute extreme times 1.42, truncated. An object without lines is kept.
void cubeBounds(WireObject* object);

// Moves lines and bounds so that the centre of bounds lies at the origin.
void centreObject(WireObject* object);
