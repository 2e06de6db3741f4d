/*
 * Turns models into a picture on a presentation space. Each model is read through a const pointer
 * and transformed into a separate display object, so repeated redraws do not pile up truncation
 * errors. The axes are transformed and drawn first, and the object's lines follow on top.
 */
#include "model/view_scene.h"

#include <algorithm>

#include "model/view_transform.h"

// The product is formed in double and then narrowed; 90 degrees gives 1.5705, slightly less than a
// quarter turn.
float angleFromDegrees(std::int32_t degrees) { return static_cast<float>(degrees * 0.01745); }

// For a 400 x 300 pane this is 3 * 400 = 1200.
std::int32_t viewDistanceOf(const RECTL& pane) { return 3 * std::max(pane.xRight, pane.yTop); }

void fitAxesToPane(WireObject* axes, const RECTL& pane) { fitToPane(axes, &pane, 0.99f, 1); }

void runTransformChain(const WireObject* model, WireObject* display, const ViewSettings& view, const RECTL& pane) {
  transformForView(model, display, view.angleX, view.angleY, view.angleZ, view.depthOffset, view.viewDistance,
                   pane.xRight / 2, pane.yTop / 2);
}

void drawAxes(const WireObject* axes, HPS hps) {
  if (!axes) return;
  const WireLine* line = axes->head;
  // The list order decides the colours: five lines each, so lines after the fifteenth are not
  // drawn.
  for (LONG color : {CLR_PINK, CLR_CYAN, CLR_YELLOW}) {
    GpiSetColor(hps, color);
    for (int drawn = 0; drawn < 5 && line; ++drawn, line = line->next) {
      const POINTL start{line->line.x1, line->line.y1};
      const POINTL end{line->line.x2, line->line.y2};
      GpiMove(hps, &start);
      GpiLine(hps, &end);
    }
  }
}

void drawAxesAndObject(const WireObject* axesModel, WireObject* axesDisplay, const WireObject* objectModel,
                       WireObject* objectDisplay, const ViewSettings& view, const RECTL& pane, HPS hps) {
  // The chain fills existing display lines and creates none, so an empty display object is
  // skipped.
  if (axesDisplay && axesDisplay->head) {
    runTransformChain(axesModel, axesDisplay, view, pane);
    drawAxes(axesDisplay, hps);
  }
  if (objectDisplay && objectDisplay->head) {
    GpiSetColor(hps, CLR_WHITE);
    // The chain and the drawing in one pass over the lines.
    transformAndDrawForView(objectModel, objectDisplay, view.angleX, view.angleY, view.angleZ, view.depthOffset,
                            view.viewDistance, pane.xRight / 2, pane.yTop / 2, hps);
  }
}
