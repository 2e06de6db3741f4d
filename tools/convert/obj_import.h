// Wavefront OBJ text as a wireframe object.
//
// Lines come from `l` elements (a polyline of n points gives n - 1 lines, in
// order) and from the edges of `f` elements, each edge once however many
// faces share it, whichever way round they run. Only `v` (3 numbers, or 4
// with a weight that does not move the point) and these two elements are
// read; comments, groups, materials, normals, texture coordinates and every
// other statement are skipped. An "# lnz-header" comment carries the header
// settings of an object file, so that an object written by exportObj comes
// back with the same header.
#pragma once

#include <string>
#include <string_view>

#include "model/wire_object.h"

// How coordinates become the object file's whole numbers in -999..1000.
enum class ObjScaling {
  Automatic,  // kept when they are all such numbers already, else as Fit
  Fit,        // scaled uniformly and centred so that the largest extent fills -999..1000
  Keep,       // kept; anything else is refused
};

// Empties `object` and fills it from the text. On malformed input returns
// false, leaves `object` empty and sets *error to one line
// "NAME:N: what is wrong", N being the line of the text at fault.
bool importObj(std::string_view text, const std::string& name, ObjScaling scaling, WireObject* object,
               std::string* error);
