#include "saver/flight.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "model/saver_support.h"
#include "model/view_transform.h"

namespace {

constexpr float kTurn = 2 * std::numbers::pi_v<float>;
// A unit of the turning settings, in radians: 3 degrees.
constexpr float kSpinUnit = 3 * std::numbers::pi_v<float> / 180;

// A random number in 0..range-1 from the standard generator, which
// chooseColor also draws from, so one seed fixes the whole run.
int randomBelow(int range) { return range > 0 ? std::rand() % range : 0; }

float randomSign() { return randomBelow(2) ? 1.0f : -1.0f; }

float randomAngle() { return static_cast<float>(randomBelow(3600)) * kTurn / 3600; }

Flyer launch(const WireObject* object, std::int32_t width, std::int32_t height) {
  const ObjectHeader& h = object->header;
  Flyer f;
  // The pane to whose smaller side the editor's full range is scaled.
  const std::int32_t side =
      std::max<std::int32_t>(1, static_cast<std::int32_t>(std::int64_t{std::min(width, height)} * h.setting2 / 200));
  const RECTL pane{0, 0, side, side};
  copyObject(object, &f.model);
  scaleToPane(f.model, &pane);
  copyObject(f.model, &f.display);
  f.distance = 3 * side;
  f.farthest = 2 * f.distance / 3;
  f.posX = static_cast<float>(randomBelow(std::max(width, 1)));
  f.posY = static_cast<float>(randomBelow(std::max(height, 1)));
  f.speedX = randomSign() * h.setting3;
  f.speedY = randomSign() * h.setting4;
  f.angleX = randomAngle();
  f.angleY = randomAngle();
  f.angleZ = randomAngle();
  f.spinX = randomSign() * kSpinUnit * h.setting5;
  f.spinY = randomSign() * kSpinUnit * h.setting6;
  f.spinZ = randomSign() * kSpinUnit * h.setting7;
  if (h.setting9 > 0) {
    // Half-way between the object's own size and the farthest depth, a
    // quarter of its size per second and step.
    f.posZ = static_cast<float>(side);
    f.speedZ = randomSign() * static_cast<float>(side) / 4 * h.setting9;
  }
  f.colorCode = h.setting8;
  f.color = colorOfCode(f.colorCode);
  f.wrap = h.settingFlag != 0;
  return f;
}

float turned(float angle, float by) { return std::fmod(angle + by, kTurn); }

}  // namespace

LONG colorOfCode(std::int16_t code) {
  LONG color = chooseColor(code);
  // A fixed code is the person's choice, even black; a random one should
  // show on the black background.
  while (code >= 15 && color == CLR_NEUTRAL) color = chooseColor(code);
  return color;
}

Flight startFlight(const std::vector<const WireObject*>& objects, std::int32_t width, std::int32_t height) {
  Flight flight;
  flight.width = width;
  flight.height = height;
  for (const WireObject* object : objects) {
    // An object without lines has nothing to show, nor an extent that
    // checkScreenEdges could measure.
    if (!object->head) continue;
    for (int copy = 0; copy < object->header.setting1; ++copy) flight.flyers.push_back(launch(object, width, height));
  }
  return flight;
}

void endFlight(Flight* flight) {
  for (Flyer& f : flight->flyers) {
    freeObject(&f.model);
    freeObject(&f.display);
  }
  flight->flyers.clear();
}

void advanceFlight(Flight* flight, float seconds) {
  for (Flyer& f : flight->flyers) {
    f.angleX = turned(f.angleX, f.spinX * seconds);
    f.angleY = turned(f.angleY, f.spinY * seconds);
    f.angleZ = turned(f.angleZ, f.spinZ * seconds);
    f.posX += f.speedX * seconds;
    f.posY += f.speedY * seconds;
    f.posZ += f.speedZ * seconds;
    // The object as it will be drawn, still about the origin: the edges are
    // met by what shows, perspective included.
    transformForView(f.model, f.display, f.angleX, f.angleY, f.angleZ, f.posZ, f.distance, 0, 0);
    // The limits are the last pixels' coordinates: an object that reaches
    // `width` has its end off the image.
    ObjectPlacement placement{};
    placement.width = flight->width - 1;
    placement.height = flight->height - 1;
    placement.depth = f.farthest;
    placement.posX = f.posX;
    placement.posY = f.posY;
    checkScreenEdges(f.display, &placement, f.wrap ? 1 : 0);
    if (placement.shiftX != 0) {
      f.posX += static_cast<float>(placement.shiftX);
      if (!f.wrap) f.speedX = -f.speedX;
    }
    if (placement.shiftY != 0) {
      f.posY += static_cast<float>(placement.shiftY);
      if (!f.wrap) f.speedY = -f.speedY;
    }
    if (placement.shiftX != 0 || placement.shiftY != 0) f.color = colorOfCode(f.colorCode);
    // Depth keeps to 1..farthest only for an object that moves in depth;
    // the others stay about their own centre.
    if (f.speedZ != 0 && placement.shiftZ != 0) {
      f.posZ += static_cast<float>(placement.shiftZ);
      f.speedZ = -f.speedZ;
    }
  }
}

void drawFlight(Flight* flight, HPS hps) {
  for (Flyer& f : flight->flyers) {
    GpiSetColor(hps, f.color);
    transformAndDrawForView(f.model, f.display, f.angleX, f.angleY, f.angleZ, f.posZ, f.distance,
                            static_cast<std::int32_t>(f.posX), static_cast<std::int32_t>(f.posY), hps);
  }
}
