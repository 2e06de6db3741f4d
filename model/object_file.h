// Object files (*.lnz, and the reference axes file): a 36-byte header line
// followed by 44-byte line records, each line ending in CR LF, with no count
// and no end marker.
//
//   header  "%2.2hu_%4.4hu_%4.4hu_%4.4hu_%2.2hu_%2.2hu_%2.2hu_%2.2hd_%1.1hd_" + "Y_"/"N_" + CR LF
//   record  "%+5.5d %+5.5d %+5.5d %+5.5d %+5.5d %+5.5d_" + CR LF
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "model/wire_object.h"
#include "platform/unique_fd.h"

// Status of an object-file operation; callers test it for zero.
enum ObjectFileStatus : std::uint16_t {
  OBJ_OK = 0,
  OBJ_OPEN_FAILED = 1,   // the file (or, for a save, its folder) cannot be opened
  OBJ_SHORT_HEADER = 2,  // the reader found fewer than 36 bytes
  OBJ_WRITE_FAILED = 3,  // a write failed, or the object's values do not fit their columns
};

constexpr int OBJECT_HEADER_SIZE = 36;
constexpr int OBJECT_RECORD_SIZE = 44;

// Writes the object's header and lines. The save never loses the old file:
// the data goes to a temporary file in the same folder, which replaces the
// target only once every byte is written and flushed; on any failure the old
// file is left exactly as it was. An object whose values would not keep
// their columns is refused with OBJ_WRITE_FAILED before anything is touched.
ObjectFileStatus writeObjectFile(const char* fileName, const WireObject* object);

// Writes an object file of the header and the lines `next` hands over a
// batch at a time: it fills at most `room` records and returns how many,
// 0 when there are no more. The file is replaced as writeObjectFile replaces
// it; a line whose values would not keep their columns fails the write with
// OBJ_WRITE_FAILED and the old file stays as it was. A failed write may
// stop asking before `next` has handed over every line.
ObjectFileStatus writeObjectLines(const char* fileName, const ObjectHeader& header,
                                  const std::function<std::size_t(LineRecord* lines, std::size_t room)>& next);

// Writes the object to an open file or pipe as writeObjectFile formats it,
// with the same refusal of values that would not keep their columns.
ObjectFileStatus writeObjectData(int fd, const WireObject* object);

// Overwrites the first 34 bytes of an existing object file with the header.
// A symbolic link is followed only as replaceFileSafely follows one.
ObjectFileStatus rewriteObjectHeader(const char* fileName, const WireObject* object);

// Empties the object and fills it from the file: header (with its
// adjustments), lines in file order, lineCount, bounds. clampCoordinates
// limits every coordinate to -999..1000 and leaves the object in place;
// otherwise the object is centred on its bounds. makeCube then widens the
// bounds to a cube.
ObjectFileStatus readObjectFile(const char* fileName, WireObject* object, bool makeCube,
                                bool clampCoordinates);

// An object file read a block at a time, for a caller that puts the first
// lines to use while the rest are still being read: openObjectFile, then
// readObjectLines until it returns 0, then finishObjectRead, which is
// readObjectFile step by step.
struct ObjectFileReader {
  UniqueFd fd;               // closed once the file has ended
  std::vector<char> buffer;  // a block of records, the part of one left over at its front
  std::size_t held = 0;      // bytes of that part
  bool ended = false;
};

// Empties the object, opens the file and reads its header into the object,
// with the statuses of readObjectFile. Once the header is read the rest of
// the read cannot fail: a file that ends early or a read error ends the
// lines.
ObjectFileStatus openObjectFile(const char* fileName, ObjectFileReader* reader, WireObject* object);

// Appends the lines of the file's next block (a few thousand) to the object
// and counts them in lineCount; returns how many, 0 once the file has ended.
std::size_t readObjectLines(ObjectFileReader* reader, WireObject* object, bool clampCoordinates);

// What readObjectFile does after the last line: the bounds, the centring
// and the cube.
void finishObjectRead(WireObject* object, bool makeCube, bool clampCoordinates);

// The same for a file's bytes already in memory (standard input, say):
// OBJ_SHORT_HEADER for fewer than 36 bytes, else OBJ_OK.
ObjectFileStatus readObjectBytes(const char* bytes, std::size_t size, WireObject* object, bool makeCube,
                                 bool clampCoordinates);
