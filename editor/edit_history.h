// The records of undo and redo: what Add, Edit and Delete did to the list and
// to both copies of the edited object, and what Object Settings did to its
// settings, back to the last Open or New.
//
// A step lists the items that went into the list and came out of it, at
// their list indexes, in the order they moved. An item that comes out keeps
// its text and its ListItemLink, and its two lines are detached from the
// objects, not freed: undoing puts the very same nodes back between the
// neighbours they remember, at no cost that grows with the object, and every
// other step still finds the nodes it names.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/wire_object.h"
#include "platform/types.h"

// One item going into the list (and its lines into the objects) or coming
// out.
struct LineChange {
  bool putIn;          // true: the item went in at `index`; false: it came out of `index`
  LONG index;
  WireLine* line;      // the item's line of the model; null for an item that is not a line text
  WireLine* display;   // the display copy's line that went in or out with it
  std::string text;    // the item's text
};

// What one command did. Add and Edit also change the line under edit and
// whether it is a line that Edit took out of the list; undo and redo bring
// those back too, and the list's selection. Object Settings changes the
// object's settings, all ten at once, and no item.
struct EditStep {
  std::vector<LineChange> changes;
  bool changesSettings;          // the settings went from settingsBefore to settingsAfter
  ObjectHeader settingsBefore;
  ObjectHeader settingsAfter;
  bool movesLineUnderEdit;  // Add and Edit: the point spin buttons changed
  LineRecord lineBefore;    // the line under edit in user coordinates
  LineRecord lineAfter;
  LONG selectionBefore;  // LIT_NONE: no item selected
  LONG selectionAfter;
  bool takenOutBefore;
  bool takenOutAfter;
};

// The lines of a change that is in effect belong to the objects when the
// change put them in, and to the history when it took them out; of an
// undone change, the other way round.
struct EditHistory {
  std::vector<EditStep> steps;
  std::size_t done;         // steps[0, done) are in effect; the rest were undone
  std::ptrdiff_t savedAt;   // `done` when the list last matched the file; -1 when no count does
};
