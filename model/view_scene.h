// The picture of the editor's preview pane: the reference axes in their three
// colours and the object in white, turned and put in perspective. The editor
// paints it (and then its selection and line under edit over it); the
// converter draws the same picture into SVG and PNG files, so both go through
// these functions and cannot drift apart.
#pragma once

#include <cstdint>

#include "model/wire_object.h"
#include "platform/gpi.h"

// What the transform chain needs besides the objects and the pane.
struct ViewSettings {
  float angleX;  // radians, as angleFromDegrees gives them
  float angleY;
  float angleZ;
  float depthOffset;
  std::int32_t viewDistance;  // as viewDistanceOf gives it
};

// Whole degrees as the preview's angles: times 0.01745, the product in
// double, kept as float.
float angleFromDegrees(std::int32_t degrees);

// The perspective distance for a pane: three times its larger dimension.
std::int32_t viewDistanceOf(const RECTL& pane);

// Brings the reference axes, read with their coordinates clamped and not
// centred, to the pane: their largest extent becomes 99 per cent of the
// smaller pane dimension.
void fitAxesToPane(WireObject* axes, const RECTL& pane);

// Rotation, depth shift, perspective and the move of the model origin to the
// pane centre, from the model copy into the display copy.
void runTransformChain(const WireObject* model, WireObject* display, const ViewSettings& view, const RECTL& pane);

// Lines 1-5 of the axes in pink (the X axis), 6-10 in cyan (Y), 11-15 in
// yellow (Z); the colours of the labels beside the rotation spin buttons.
void drawAxes(const WireObject* axes, HPS hps);

// Runs the chain for the axes and the object and draws them in this order,
// the object in white over the axes. A display copy that is null or has no
// lines is skipped with its model.
void drawAxesAndObject(const WireObject* axesModel, WireObject* axesDisplay, const WireObject* objectModel,
                       WireObject* objectDisplay, const ViewSettings& view, const RECTL& pane, HPS hps);
