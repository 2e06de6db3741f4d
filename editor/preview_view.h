// How the person looks at the object in the preview: the zoom, and a drag
// that turns it. A view setting of this session only: nothing of it is
// saved, in the object or anywhere else.
#pragma once

#include "platform/types.h"

struct PreviewView {
  // The picture is drawn scaled by `zoom` and then moved by (shiftX,
  // shiftY) pixels: 1 and (0, 0) show it as the transform chain puts it,
  // fitted to the pane.
  double zoom = 1.0;
  double shiftX = 0.0;
  double shiftY = 0.0;
  // A press of the left button in the pane, until its release.
  bool pressed = false;
  bool dragged = false;      // the pointer moved far enough to turn the object
  POINTL pressedAt{0, 0};    // where the press was, in pane coordinates
  LONG degreesAtPress[3]{};  // the rotation spin buttons' values then
};
