// Wavefront OBJ text as a wireframe object.
//
// Lines come from `l` elements (a polyline of n points gives n - 1 lines, in
// order) and from the edges of `f` elements, each edge once however many
// faces share it, whichever way round they run. Only `v` (3 numbers; 4 with
// a weight, or 6 with a colour, neither of which moves the point) and these
// two elements are read; comments, groups, materials, normals, texture
// coordinates and every other statement are skipped. An element of fewer
// than two distinct points is skipped with a warning. An "# lnz-header"
// comment carries the header settings of an object file, so that an object
// written by exportObj comes back as it was: the same header, the same
// coordinates, and its lines of length zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "model/wire_object.h"

// How coordinates become the object file's whole numbers in -999..1000.
enum class ObjScaling {
  Automatic,  // kept when the text has an lnz-header comment and they are all such numbers already, else as Fit
  Fit,        // scaled uniformly and centred so that the largest extent fills -999..1000
  Keep,       // kept; anything else is refused
};

struct ObjImport {
  ObjScaling scaling = ObjScaling::Automatic;
  // Only the lines of the first elements, up to this many, are taken, and
  // the text after them is not read: a picture of part of a huge text.
  std::size_t lineLimit = SIZE_MAX;
  // Gets each warning, one line without its newline: "NAME:N: warning: ..."
  // for an element skipped, "NAME: warning: ..." for a text that gave no
  // lines. Must be set.
  std::function<void(const std::string&)> warn;
};

// Empties `object` and fills it from the text. On malformed input returns
// false, leaves `object` empty and sets *error to one line
// "NAME:N: what is wrong", N being the line of the text at fault.
bool importObj(std::string_view text, const std::string& name, const ObjImport& how, WireObject* object,
               std::string* error);
