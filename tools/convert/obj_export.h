// A wireframe object as Wavefront OBJ text: a comment naming the program, the
// header settings in an "# lnz-header" comment that importObj reads back, one
// `v` per distinct point in the order the lines first use them, then one
// `l a b` per line in object order. Reading the text back with importObj
// gives the same header and the same lines.
#pragma once

#include "model/wire_object.h"

// Writes the text to an open file or pipe; false when a write failed (errno
// tells why).
bool exportObj(int fd, const WireObject* object);
