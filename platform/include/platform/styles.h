// Window, frame and control styles, and the flags and identifiers that go
// with positioning, message boxes, the task list and the alarm.
#pragma once

#include "platform/types.h"

// ---- Styles every window has (high half of the style word) ----
constexpr ULONG WS_VISIBLE = 0x80000000;
constexpr ULONG WS_DISABLED = 0x40000000;
constexpr ULONG WS_CLIPCHILDREN = 0x20000000;
constexpr ULONG WS_CLIPSIBLINGS = 0x10000000;
constexpr ULONG WS_SAVEBITS = 0x04000000;
constexpr ULONG WS_GROUP = 0x00010000;
constexpr ULONG WS_TABSTOP = 0x00020000;

// ---- Frame styles (low half) and frame creation flags ----
constexpr ULONG FS_DLGBORDER = 0x00000004;

constexpr ULONG FCF_TITLEBAR = 0x00000001;
constexpr ULONG FCF_SYSMENU = 0x00000002;
constexpr ULONG FCF_MENU = 0x00000004;
constexpr ULONG FCF_SIZEBORDER = 0x00000008;
constexpr ULONG FCF_MINBUTTON = 0x00000010;
constexpr ULONG FCF_MAXBUTTON = 0x00000020;

// ---- Control styles (low half; their meaning depends on the class) ----
constexpr ULONG BS_PUSHBUTTON = 0x0000;
// A check box that the person checks and clears by clicking it (or with
// Space); the program asks its state with BM_QUERYCHECK.
constexpr ULONG BS_AUTOCHECKBOX = 0x0002;

// Static controls: the kind in the low byte, DT_ alignment for text.
constexpr ULONG SS_TEXT = 0x0001;
constexpr ULONG SS_FGNDRECT = 0x0005;
// A foreground rectangle with WS_TABSTOP takes the focus by Tab and by a
// click, and receives the keys (WM_CHAR) while it has it.

constexpr ULONG DT_LEFT = 0x0000;
constexpr ULONG DT_CENTER = 0x0100;
constexpr ULONG DT_RIGHT = 0x0200;
constexpr ULONG DT_TOP = 0x0000;
constexpr ULONG DT_VCENTER = 0x0400;
constexpr ULONG DT_BOTTOM = 0x0800;

// Spin buttons. They are always numeric here; SPBS_NUMERICONLY also keeps
// anything but digits and a sign out of the entry field. A master spin
// button with fast spin accelerates while an arrow is held.
constexpr ULONG SPBS_MASTER = 0x0000;
constexpr ULONG SPBS_NUMERICONLY = 0x0008;
constexpr ULONG SPBS_FASTSPIN = 0x0100;
// A spin past one limit goes on from the other (upper + 1 is lower).
constexpr ULONG SPBS_WRAP = 0x0200;

// List boxes have single selection and no horizontal scroll bar; they have
// no style bits of their own.

// ---- WinSetWindowPos and the SWP record ----
constexpr ULONG SWP_SIZE = 0x0001;
constexpr ULONG SWP_MOVE = 0x0002;
constexpr ULONG SWP_SHOW = 0x0008;
constexpr ULONG SWP_HIDE = 0x0010;
constexpr ULONG SWP_ACTIVATE = 0x0080;

// ---- Window words (WinSetWindowUShort / WinQueryWindowUShort) ----
// Where a frame goes back to when it is restored from minimised.
constexpr LONG QWS_ID = -1;
constexpr LONG QWS_XRESTORE = -20;
constexpr LONG QWS_YRESTORE = -22;

// ---- Presentation parameters of controls ----
constexpr ULONG PP_FOREGROUNDCOLOR = 1;  // value: RGB as 0x00RRGGBB
constexpr ULONG PP_BACKGROUNDCOLOR = 3;  // value: RGB as 0x00RRGGBB; the control's whole rectangle
constexpr ULONG PP_FONTNAMESIZE = 15;    // value: "<points>.<face name>"

// ---- Dialog results ----
constexpr USHORT DID_OK = 1;
constexpr USHORT DID_CANCEL = 2;
constexpr USHORT DID_ERROR = 0xFFFF;

// ---- Message boxes: buttons (low nibble), icon, and the results ----
constexpr ULONG MB_OK = 0x0000;
constexpr ULONG MB_OKCANCEL = 0x0001;
constexpr ULONG MB_RETRYCANCEL = 0x0002;
constexpr ULONG MB_ABORTRETRYIGNORE = 0x0003;
constexpr ULONG MB_YESNO = 0x0004;
constexpr ULONG MB_YESNOCANCEL = 0x0005;
constexpr ULONG MB_CANCEL = 0x0006;
constexpr ULONG MB_BUTTONMASK = 0x000F;

constexpr ULONG MB_NOICON = 0x0000;
constexpr ULONG MB_ICONQUESTION = 0x0010;
constexpr ULONG MB_ICONEXCLAMATION = 0x0020;
constexpr ULONG MB_ICONASTERISK = 0x0030;
constexpr ULONG MB_ICONHAND = 0x0040;
constexpr ULONG MB_ICONMASK = 0x00F0;
constexpr ULONG MB_QUERY = MB_ICONQUESTION;
constexpr ULONG MB_WARNING = MB_ICONEXCLAMATION;
constexpr ULONG MB_INFORMATION = MB_ICONASTERISK;
constexpr ULONG MB_ERROR = MB_ICONHAND;

constexpr ULONG MBID_OK = 1;
constexpr ULONG MBID_CANCEL = 2;
constexpr ULONG MBID_ABORT = 3;
constexpr ULONG MBID_RETRY = 4;
constexpr ULONG MBID_IGNORE = 5;
constexpr ULONG MBID_YES = 6;
constexpr ULONG MBID_NO = 7;
constexpr ULONG MBID_ERROR = 0xFFFF;

// ---- Task list entries ----
constexpr ULONG SWL_INVISIBLE = 0x01;
constexpr ULONG SWL_GRAYED = 0x02;
constexpr ULONG SWL_VISIBLE = 0x04;
constexpr ULONG SWL_NOTJUMPABLE = 0x01;
constexpr ULONG SWL_JUMPABLE = 0x02;

// ---- Accelerators (ACCEL.fs) ----
constexpr USHORT AF_CHAR = 0x0001;
constexpr USHORT AF_SHIFT = 0x0008;
constexpr USHORT AF_CONTROL = 0x0010;
constexpr USHORT AF_ALT = 0x0020;

// ---- WinAlarm ----
constexpr ULONG WA_WARNING = 0;
constexpr ULONG WA_NOTE = 1;
constexpr ULONG WA_ERROR = 2;
