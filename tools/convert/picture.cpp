/*
 * Works on private copies: each input is copied, scaled to the pane and copied again, and the
 * pairs are drawn together and then freed.
 */
#include "tools/convert/picture.h"

#include <initializer_list>

#include "model/view_scene.h"
#include "model/view_transform.h"

void drawPicture(const WireObject* object, const WireObject* axes, const PictureRequest& request, HPS hps) {
  const RECTL pane{0, 0, request.width, request.height};
  // Model and display copies, as the editor keeps them.
  WireObject* objectModel = nullptr;
  WireObject* objectDisplay = nullptr;
  WireObject* axesModel = nullptr;
  WireObject* axesDisplay = nullptr;
  copyObject(object, &objectModel);
  scaleToPane(objectModel, &pane);
  // Taken after the scaling, so that the display copy starts from pane coordinates, not file
  // coordinates.
  copyObject(objectModel, &objectDisplay);
  if (axes) {
    copyObject(axes, &axesModel);
    fitAxesToPane(axesModel, pane);
    copyObject(axesModel, &axesDisplay);
  }
  const ViewSettings view{angleFromDegrees(request.degreesX), angleFromDegrees(request.degreesY),
                          angleFromDegrees(request.degreesZ), 0.0f, viewDistanceOf(pane)};
  // Without axes, both axes pointers are still null here and in the loop below.
  drawAxesAndObject(axesModel, axesDisplay, objectModel, objectDisplay, view, pane, hps);
  for (WireObject** copy : {&objectModel, &objectDisplay, &axesModel, &axesDisplay}) freeObject(copy);
}
