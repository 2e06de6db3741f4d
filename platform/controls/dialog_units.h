// Dialog units: the measure of dialog templates, which scales with the
// dialog font so that a dialog keeps its proportions at any font size.
// A horizontal unit is a quarter of the font's average character width, a
// vertical unit an eighth of its character height. Internal to the layer.
#pragma once

#ifndef PLATFORM_INTERNALS
#error "internal to the desktop layer: include its public calls from platform/include/platform"
#endif

#include <QFont>

namespace pmwin {

// The font dialogs and their controls are drawn in: the application font.
QFont dialogFont();

struct DialogUnits {
  int charWidth;   // average character width of the dialog font, in pixels
  int charHeight;  // character height (ascent + descent), in pixels
  int toPixelsX(int units) const { return units * charWidth / 4; }
  int toPixelsY(int units) const { return units * charHeight / 8; }
};

DialogUnits dialogUnits();

}  // namespace pmwin
