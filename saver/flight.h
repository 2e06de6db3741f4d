// The screen saver's picture: objects that turn about their three axes and
// move over a window, each drawn through the model's view chain in the
// colour its colour code gives. The state advances by a time step and is
// drawn into any presentation space, so a window and an offscreen image show
// the same frames.
//
// What each header setting means here (the README's "What the screen saver
// makes of an object's settings" says the same to users):
//   setting1      copies of the object on the screen (1-99)
//   setting2      size: at 100 an object of the editor's full range
//                 (-999..1000) spans half the window's smaller dimension
//   setting3/4    horizontal and vertical speed, pixels per second
//   setting5/6/7  turning speed about X, Y and Z, 3 degrees per second a unit
//   setting8      colour code for chooseColor; the random codes 15-17 pick
//                 at the start and again each time the object meets an edge
//   setting9      moving in depth: 0 not at all, 1-3 slow to fast, away
//                 from the viewer and back
//   settingFlag   Y: leaving one edge, it comes back at the opposite one;
//                 N: it bounces off the edges and stays inside
#pragma once

#include <cstdint>
#include <vector>

#include "model/wire_object.h"
#include "platform/gpi.h"

// One copy of an object in flight. Positions are window pixels (origin at
// the lower left, y upward) of the object's centre; depth is in the scaled
// object's units, 0 being the object's own size.
struct Flyer {
  WireObject* model = nullptr;    // the object scaled to its size on this window
  WireObject* display = nullptr;  // what the view chain made of it last
  float posX = 0, posY = 0, posZ = 0;
  float speedX = 0, speedY = 0, speedZ = 0;  // per second
  float angleX = 0, angleY = 0, angleZ = 0;  // radians
  float spinX = 0, spinY = 0, spinZ = 0;     // radians per second
  std::int16_t colorCode = 0;
  LONG color = 0;
  bool wrap = false;
  std::int32_t distance = 1;  // the perspective distance for its size
  std::int32_t farthest = 0;  // the depth limit, with distance
};

struct Flight {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<Flyer> flyers;
};

// The copies that the objects' settings ask for, at random places, angles
// and directions drawn from the standard generator (seeded by the program).
// The objects are not kept; each copy holds a scaled copy of its own.
Flight startFlight(const std::vector<const WireObject*>& objects, std::int32_t width, std::int32_t height);

// Frees every copy's objects and empties the flight.
void endFlight(Flight* flight);

// Turns and moves every copy by `seconds`, then lets checkScreenEdges decide
// how it meets the window's edges.
void advanceFlight(Flight* flight, float seconds);

// Draws every copy, as it stands, in its colour. Only the display copies
// change.
void drawFlight(Flight* flight, HPS hps);

// The colour a code gives: chooseColor's, except that a random pick of the
// background's black (CLR_NEUTRAL) is drawn again.
LONG colorOfCode(std::int16_t code);
