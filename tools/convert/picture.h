// An object as the editor's preview pane shows it: scaled to a pane of the
// given size as the editor scales an opened object, turned by whole degrees,
// put in perspective and drawn over the reference axes, through the same
// transform chain, colours and order as the pane's paint.
#pragma once

#include <cstdint>

#include "model/wire_object.h"
#include "platform/gpi.h"

struct PictureRequest {
  std::int32_t degreesX;  // rotation angles, as the rotation spin buttons give them
  std::int32_t degreesY;
  std::int32_t degreesZ;
  std::int32_t width;  // the pane, in pixels
  std::int32_t height;
};

// The preview pane's size and turn when the editor starts.
constexpr PictureRequest kDefaultPicture{0, 0, 0, 434, 286};

// Draws the picture (without its black background) into `hps`. `object`
// holds file coordinates; `axes`, when not null, the reference axes as read
// from their file. Neither is changed.
void drawPicture(const WireObject* object, const WireObject* axes, const PictureRequest& request, HPS hps);
