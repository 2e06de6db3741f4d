// The saver's picture kept in an image, frame after frame: each frame
// paints the last frame's lines black and draws its own, so that only the
// pixels near the objects change and a window need show only those again.
#pragma once

#include <QImage>
#include <QRegion>
#include <vector>

#include "model/wire_object.h"
#include "saver/flight.h"
#include "saver/segment_space.h"

struct ImageFrames {
  Flight flight;
  QImage image;             // Format_RGB32, the flight's size
  SegmentSpace shown{0, 0};  // the lines the image shows
  SegmentSpace next{0, 0};
};

// The flight as it stands, drawn whole on black: what --frames writes and
// what the tests look at.
QImage frameOf(Flight* flight);

// A new flight of the objects on a black image of width x height, its
// first frame drawn.
void startImageFrames(ImageFrames* frames, const std::vector<const WireObject*>& objects, int width, int height);

// Frees the flight.
void endImageFrames(ImageFrames* frames);

// Advances the flight by `seconds` and draws the new frame. Returns the
// part of the image that changed (y downward, as Qt's).
QRegion advanceImageFrames(ImageFrames* frames, float seconds);
