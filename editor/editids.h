// Identifiers shared by the editor's resources and its code: dialogs,
// controls, menu commands and the icon.
#pragma once

#include "platform/types.h"

// The About dialog's OK button is the desktop's own DID_OK.
constexpr USHORT IDD_ABOUT_OK = 1;

constexpr USHORT IDD_MAIN = 100;        // main dialog (template and frame)
constexpr USHORT IDP_ICON = 100;        // program icon
constexpr USHORT IDC_PREVIEW = 101;     // preview pane
constexpr USHORT IDC_LINELIST = 102;    // list box of lines
constexpr USHORT IDC_ADD = 103;         // Add button
constexpr USHORT IDC_DELETE = 104;      // Delete button
constexpr USHORT IDC_ROTATE_X = 106;    // rotation about X spin button
constexpr USHORT IDC_ROTATE_Y = 107;    // rotation about Y spin button
constexpr USHORT IDC_ROTATE_Z = 108;    // rotation about Z spin button
constexpr USHORT IDC_START_X = 109;     // start point X spin button
constexpr USHORT IDC_START_Y = 110;     // start point Y spin button
constexpr USHORT IDC_START_Z = 111;     // start point Z spin button
constexpr USHORT IDC_END_X = 112;       // end point X spin button
constexpr USHORT IDC_END_Y = 113;       // end point Y spin button
constexpr USHORT IDC_END_Z = 114;       // end point Z spin button
constexpr USHORT IDM_FILE = 115;        // File submenu
constexpr USHORT IDM_NEW = 116;         // New command
constexpr USHORT IDM_OPEN = 117;        // Open command
constexpr USHORT IDM_SAVE = 118;        // Save command
constexpr USHORT IDM_SAVEAS = 119;      // Save As command
constexpr USHORT IDM_EXIT = 120;        // Exit command
constexpr USHORT IDM_WINDOW = 121;      // Window submenu
constexpr USHORT IDM_SAVEPOS = 122;     // Save Position command
constexpr USHORT IDM_ABOUT = 123;       // About command
constexpr USHORT IDM_MENU = 125;        // menu bar
constexpr USHORT IDA_KEYS = 125;        // accelerator table: the menu's shortcut keys
constexpr USHORT IDC_EDIT = 126;        // Edit button
constexpr USHORT IDC_LABEL_X = 127;     // column label "X"
constexpr USHORT IDC_LABEL_Y = 128;     // column label "Y"
constexpr USHORT IDC_LABEL_Z = 129;     // column label "Z"
constexpr USHORT IDC_AXIS_X = 130;      // axis label "X Axis"
constexpr USHORT IDC_AXIS_Y = 131;      // axis label "Y Axis"
constexpr USHORT IDC_AXIS_Z = 132;      // axis label "Z Axis"
constexpr USHORT IDC_ROTATION = 133;    // label "Picture Rotation:"
constexpr USHORT IDC_LINECTRLS = 134;   // label "Line Controls:"
constexpr USHORT IDC_ENDPOINT = 135;    // label "End Point"
constexpr USHORT IDC_STARTPOINT = 136;  // label "Start Point"
constexpr USHORT IDM_EDITMENU = 137;    // Edit submenu
constexpr USHORT IDM_UNDO = 138;        // Undo command
constexpr USHORT IDM_REDO = 139;        // Redo command
constexpr USHORT IDM_SETTINGS = 140;    // Object Settings command (Edit menu)
constexpr USHORT IDM_PREVIEW = 141;     // Preview in Saver command (Window menu)
constexpr USHORT IDD_ABOUT = 200;       // About dialog
constexpr USHORT IDC_ABOUT_ICON = 201;  // About dialog texts
constexpr USHORT IDC_ABOUT_PRODUCT = 202;
constexpr USHORT IDC_ABOUT_MAKER = 203;
constexpr USHORT IDC_ABOUT_ASIS = 204;
constexpr USHORT IDC_ABOUT_LIABLE = 205;
constexpr USHORT IDC_ABOUT_USE = 206;
constexpr USHORT IDC_ABOUT_SUPPORT = 208;

// The Object Settings dialog: one control for each of the object's ten
// settings, each with its label, and the desktop's own OK and Cancel.
constexpr USHORT IDD_SETTINGS = 300;
constexpr USHORT IDC_SET_COPIES = 301;   // setting1
constexpr USHORT IDC_SET_SIZE = 302;     // setting2
constexpr USHORT IDC_SET_SPEEDX = 303;   // setting3
constexpr USHORT IDC_SET_SPEEDY = 304;   // setting4
constexpr USHORT IDC_SET_TURNX = 305;    // setting5
constexpr USHORT IDC_SET_TURNY = 306;    // setting6
constexpr USHORT IDC_SET_TURNZ = 307;    // setting7
constexpr USHORT IDC_SET_COLOUR = 308;   // setting8: a list of the colour codes
constexpr USHORT IDC_SET_DEPTH = 309;    // setting9
constexpr USHORT IDC_SET_WRAP = 310;     // settingFlag: a check box
constexpr USHORT IDC_SET_LABEL = 311;    // the labels of the nine above, 311 to 319, in the same order
constexpr USHORT IDC_SET_OK = 1;         // the desktop's DID_OK
constexpr USHORT IDC_SET_CANCEL = 2;     // the desktop's DID_CANCEL

// The preview's zoom, commands of the accelerator table only.
constexpr USHORT IDM_ZOOMIN = 150;
constexpr USHORT IDM_ZOOMOUT = 151;
constexpr USHORT IDM_ZOOMFIT = 152;
