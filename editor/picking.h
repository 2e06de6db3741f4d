// Finding the line under the pointer in the preview.
#pragma once

#include "model/wire_object.h"
#include "platform/types.h"

// The index, in list order, of the line of `drawn` (a display copy as the
// last paint left it, in pane coordinates before the zoom) that passes
// nearest to `at`, when it passes within `tolerance` pixels; -1 when none
// does. Of lines equally near, the first in the list wins.
LONG pickLine(const WireObject* drawn, double atX, double atY, double tolerance);
