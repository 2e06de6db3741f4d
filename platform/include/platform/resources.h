// Dialog, menu and icon templates: the resources that WinLoadDlg, WinDlgBox,
// WinLoadMenu and WinLoadPointer build windows and icons from.
//
// A program registers its templates once at start-up, under its own module
// (NULLHANDLE) or under a module handle of its choosing, and the loading
// calls find them by module and id. Templates are plain data so that they
// read like the resource scripts they stand for.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/handles.h"
#include "platform/styles.h"

// One presentation parameter of a control: a colour (PP_FOREGROUNDCOLOR or
// PP_BACKGROUNDCOLOR, rgb as 0x00RRGGBB) or a text (PP_FONTNAMESIZE, "10.System Monospaced").
struct PresParam {
  ULONG id = 0;
  ULONG rgb = 0;
  std::string text;
};

inline PresParam ppColor(ULONG id, UCHAR red, UCHAR green, UCHAR blue) {
  return {id, (ULONG{red} << 16) | (ULONG{green} << 8) | ULONG{blue}, {}};
}
inline PresParam ppText(ULONG id, std::string text) { return {id, 0, std::move(text)}; }

// The control classes a dialog can hold.
enum class ControlClass { Static, Button, SpinButton, ListBox };

// One control of a dialog. Position and size are in dialog units; (x, y) is
// the lower-left corner, measured from the lower-left corner of the
// dialog's client area. "~" in the text marks the mnemonic letter.
struct ControlTemplate {
  ControlClass windowClass;
  std::string text;
  USHORT id;
  SHORT x, y, cx, cy;
  ULONG style;  // WS_ bits and the class's own bits
  std::vector<PresParam> presParams;
};

// A dialog: the frame and its controls. The controls' order is the tab
// order of those with WS_TABSTOP. Position and size are in dialog units and
// give the client area; the frame's position is relative to the dialog's
// parent (the desktop for top-level dialogs).
struct DialogTemplate {
  USHORT id;
  std::string title;
  SHORT x, y, cx, cy;
  ULONG frameFlags;  // FCF_
  ULONG style;       // FS_ and WS_ bits; WS_VISIBLE shows the dialog on load
  std::vector<ControlTemplate> controls;
};

// A menu item: a command, a pull-down (with items of its own) or a
// separator (no id, no text).
struct MenuItemTemplate {
  enum class Kind { Command, Submenu, Separator };
  Kind kind;
  USHORT id;
  std::string text;
  std::vector<MenuItemTemplate> items;
};

inline MenuItemTemplate menuCommand(USHORT id, std::string text) {
  return {MenuItemTemplate::Kind::Command, id, std::move(text), {}};
}
inline MenuItemTemplate menuSeparator() { return {MenuItemTemplate::Kind::Separator, 0, {}, {}}; }
inline MenuItemTemplate menuSubmenu(USHORT id, std::string text, std::vector<MenuItemTemplate> items) {
  return {MenuItemTemplate::Kind::Submenu, id, std::move(text), std::move(items)};
}

struct MenuTemplate {
  USHORT id;
  std::vector<MenuItemTemplate> items;  // the menu bar's entries
};

// One accelerator: a character key with the shift keys that must be held
// with it, and the command it stands for. A letter matches in either case.
struct ACCEL {
  USHORT fs;   // AF_CHAR, with AF_SHIFT, AF_CONTROL and AF_ALT as needed
  USHORT key;  // the character
  USHORT cmd;  // the WM_COMMAND id
};

struct AccelTableTemplate {
  USHORT id;
  std::vector<ACCEL> entries;
};

// A straight line of an icon's drawing, from (x1, y1) to (x2, y2) in the
// icon's box (y downward), in one of the colours of the digits below.
struct IconLine {
  double x1, y1, x2, y2;
  char colour;
};

// An icon as a pixel table: `rows` holds `height` strings of `width`
// characters, top row first. Each character is a hexadecimal digit that
// picks one of the sixteen standard colours, or '.' for a transparent pixel:
//   0 black     1 dark blue  2 dark green  3 dark cyan
//   4 dark red  5 dark pink  6 brown       7 pale grey
//   8 dark grey 9 blue       A green       B cyan
//   C red       D pink       E yellow      F white
// Or, with no rows, as a drawing that is sharp at any size: the box of
// `width` by `height` units filled in the colour `background` with rounded
// corners, and `lines` over it in that order, `lineWidth` units wide with
// round ends.
struct IconTemplate {
  USHORT id;
  int width;
  int height;
  POINTL hotSpot;  // from the lower-left corner
  std::vector<std::string> rows;
  char background = '.';
  double lineWidth = 1.0;
  std::vector<IconLine> lines;
};

// Registering a template under an id that is already taken in the module
// replaces it.
void registerDialogTemplate(HMODULE module, DialogTemplate dialog);
void registerMenuTemplate(HMODULE module, MenuTemplate menu);
void registerIconTemplate(HMODULE module, IconTemplate icon);
void registerAccelTableTemplate(HMODULE module, AccelTableTemplate table);

// The registered templates, or null when there is none with that id.
const DialogTemplate* findDialogTemplate(HMODULE module, ULONG id);
const MenuTemplate* findMenuTemplate(HMODULE module, ULONG id);
const IconTemplate* findIconTemplate(HMODULE module, ULONG id);
const AccelTableTemplate* findAccelTableTemplate(HMODULE module, ULONG id);
