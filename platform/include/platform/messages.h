// Message numbers, notification codes and the message-specific constants of
// the window layer. Numbers that applications and libraries built on the
// layer exchange with each other are fixed here once; WM_PAINT, WM_CHAR and
// WM_ERASEBACKGROUND keep the numbers that existing window procedures were
// written against.
#pragma once

#include <cstdint>

#include "platform/handles.h"

// ---- Window messages ----
constexpr ULONG WM_NULL = 0x0000;
constexpr ULONG WM_CREATE = 0x0001;
constexpr ULONG WM_DESTROY = 0x0002;
constexpr ULONG WM_COMMAND = 0x0020;
constexpr ULONG WM_CONTROL = 0x0030;
constexpr ULONG WM_CLOSE = 0x0029;
constexpr ULONG WM_QUIT = 0x002A;
constexpr ULONG WM_PAINT = 35;
constexpr ULONG WM_INITDLG = 0x003B;
constexpr ULONG WM_SETICON = 0x0045;
// First parameter TRUE: the frame's title shows the mark of unsaved changes;
// FALSE: it does not. The mark stands where the title text holds "[*]", the
// desktop's placeholder: it shows as "*" while marked and disappears
// otherwise, so "Editor - cube.lnz[*]" reads "Editor - cube.lnz*" or
// "Editor - cube.lnz". A title without the placeholder shows no mark.
constexpr ULONG WM_SETTITLEMARK = 0x0046;
constexpr ULONG WM_ERASEBACKGROUND = 79;
constexpr ULONG WM_UPDATEFRAME = 0x0042;
constexpr ULONG WM_CHAR = 0x7A;

// Focus: sent to a window that gets the keyboard focus (second parameter
// TRUE) and to one that loses it (FALSE).
constexpr ULONG WM_SETFOCUS = 0x000F;

// A dialog's client area changed size (the person resized or maximised a
// frame with a sizing border): sent to the dialog procedure with
// MPFROM2SHORT(old width, old height) and MPFROM2SHORT(new width, new
// height), in pixels. The controls keep their places and sizes; the
// procedure moves and sizes those that should take the room.
constexpr ULONG WM_SIZE = 0x0007;

// The pointer, sent to the window under it (or to the window that took the
// press, while a button is held): first parameter MPFROM2SHORT(x, y) in
// window coordinates (origin at the lower-left pixel, y upward); second
// parameter MPFROM2SHORT(0, KC_SHIFT, KC_CTRL and KC_ALT as held). A double
// click comes as press, release, WM_BUTTON1DBLCLK, release.
constexpr ULONG WM_MOUSEMOVE = 0x0070;
constexpr ULONG WM_BUTTON1DOWN = 0x0071;
constexpr ULONG WM_BUTTON1UP = 0x0072;
constexpr ULONG WM_BUTTON1DBLCLK = 0x0073;
// A turn of the wheel: first parameter as the pointer messages; second
// MPFROM2SHORT(distance, KC_ flags), the distance in 120ths of a notch,
// positive away from the user.
constexpr ULONG WM_MOUSEWHEEL = 0x0078;

// Where a WM_COMMAND came from: the low half of its second parameter.
constexpr USHORT CMDSRC_PUSHBUTTON = 1;
constexpr USHORT CMDSRC_MENU = 2;
constexpr USHORT CMDSRC_ACCELERATOR = 3;
constexpr USHORT CMDSRC_OTHER = 4;

// ---- Taking messages from a queue (WinPeekMsg, input hooks) ----
constexpr ULONG PM_NOREMOVE = 0;
constexpr ULONG PM_REMOVE = 1;

// ---- WM_CHAR ----
// First parameter: flags in the low half, the repeat count in the third byte
// and the hardware scan code in the fourth. Second parameter: the character
// in the low half, the virtual key in the high half.
constexpr USHORT KC_CHAR = 0x0001;
constexpr USHORT KC_VIRTUALKEY = 0x0002;
constexpr USHORT KC_SCANCODE = 0x0004;
constexpr USHORT KC_SHIFT = 0x0008;
constexpr USHORT KC_CTRL = 0x0010;
constexpr USHORT KC_ALT = 0x0020;
constexpr USHORT KC_KEYUP = 0x0040;

constexpr USHORT VK_BACKSPACE = 0x05;
constexpr USHORT VK_TAB = 0x06;
constexpr USHORT VK_NEWLINE = 0x08;
constexpr USHORT VK_ESC = 0x0F;
constexpr USHORT VK_SPACE = 0x10;
constexpr USHORT VK_PAGEUP = 0x11;
constexpr USHORT VK_PAGEDOWN = 0x12;
constexpr USHORT VK_END = 0x13;
constexpr USHORT VK_HOME = 0x14;
constexpr USHORT VK_LEFT = 0x15;
constexpr USHORT VK_UP = 0x16;
constexpr USHORT VK_RIGHT = 0x17;
constexpr USHORT VK_DOWN = 0x18;
constexpr USHORT VK_DELETE = 0x1B;
constexpr USHORT VK_ENTER = 0x1E;

// ---- List box messages, indexes and notifications ----
constexpr ULONG LM_QUERYITEMCOUNT = 0x0160;
constexpr ULONG LM_INSERTITEM = 0x0161;
constexpr ULONG LM_DELETEITEM = 0x0163;
constexpr ULONG LM_SELECTITEM = 0x0164;
constexpr ULONG LM_QUERYSELECTION = 0x0165;
constexpr ULONG LM_QUERYITEMTEXTLENGTH = 0x0167;
constexpr ULONG LM_QUERYITEMTEXT = 0x0168;
constexpr ULONG LM_SETITEMHANDLE = 0x0169;
constexpr ULONG LM_QUERYITEMHANDLE = 0x016A;
constexpr ULONG LM_DELETEALL = 0x016E;
// Inserts many items at once: mp1 points to an LBOXINFO, mp2 to an array of
// its ulItemCount texts (a null text inserts as ""). The items get null
// handles and land where LM_INSERTITEM would put them one after another;
// the result is how many were inserted, 0 for a bad index or parameters.
constexpr ULONG LM_INSERTMULTITEMS = 0x01A1;

struct LBOXINFO {
  LONG lItemIndex;  // as LM_INSERTITEM takes it: an index, LIT_END or a LIT_SORT code
  ULONG ulItemCount;
  ULONG reserved;
  ULONG reserved2;
};
using PLBOXINFO = LBOXINFO*;

// Item indexes travel as whole signed values (MPFROMSHORT or MPFROMLONG);
// the negative ones below have special meanings. A list may hold more items
// than 16 bits can number, so LM_QUERYITEMTEXT, which shares its first
// parameter between the index and the buffer size, takes it from
// MPFROMITEMANDSIZE: for indexes below 65536 that is MPFROM2SHORT(index,
// size), and the index's upper bits ride above the low 32 bits.
constexpr SHORT LIT_END = -1;             // LM_INSERTITEM: append
constexpr SHORT LIT_SORTASCENDING = -2;   // LM_INSERTITEM: insert in ascending order
constexpr SHORT LIT_SORTDESCENDING = -3;  // LM_INSERTITEM: insert in descending order
constexpr SHORT LIT_FIRST = -1;           // LM_QUERYSELECTION: search from the top
constexpr SHORT LIT_NONE = -1;            // result: no item
constexpr SHORT LIT_MEMERROR = -2;        // result: the item could not be stored
constexpr SHORT LIT_ERROR = -3;           // result: bad index or parameters

constexpr USHORT LN_SELECT = 1;

inline MPARAM MPFROMITEMANDSIZE(LONG index, USHORT size) {
  const auto bits = static_cast<std::uint64_t>(static_cast<ULONG>(index));
  return reinterpret_cast<MPARAM>(static_cast<std::uintptr_t>((bits & 0xFFFF) | (std::uint64_t{size} << 16) |
                                                             ((bits >> 16) << 32)));
}
inline LONG ITEMFROMMP(MPARAM mp) {
  const auto raw = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(mp));
  return static_cast<LONG>((raw & 0xFFFF) | ((raw >> 32) << 16));
}
inline USHORT SIZEFROMMP(MPARAM mp) { return static_cast<USHORT>(reinterpret_cast<std::uintptr_t>(mp) >> 16); }

// ---- Check box messages ----
// BM_QUERYCHECK gives 1 when the box is checked, 0 when not; BM_SETCHECK
// checks it (first parameter 1) or clears it (0) and gives the state it had.
constexpr ULONG BM_QUERYCHECK = 0x0124;
constexpr ULONG BM_SETCHECK = 0x0125;

// ---- Spin button messages and notifications ----
constexpr ULONG SPBM_SETTEXTLIMIT = 0x0202;
constexpr ULONG SPBM_QUERYVALUE = 0x0205;
constexpr ULONG SPBM_SETLIMITS = 0x0207;
constexpr ULONG SPBM_SETCURRENTVALUE = 0x0208;

// SPBM_QUERYVALUE, high half of the second parameter: what to do with text
// that was typed but not yet taken as the value.
constexpr USHORT SPBQ_UPDATEIFVALID = 0;  // take it when it is a valid value
constexpr USHORT SPBQ_ALWAYSUPDATE = 1;   // take it, brought into the limits
constexpr USHORT SPBQ_DONOTUPDATE = 3;    // report the value as it stands

constexpr USHORT SPBN_ENDSPIN = 0x20C;
constexpr USHORT SPBN_CHANGE = 0x20D;
constexpr USHORT SPBN_KILLFOCUS = 0x20F;

// ---- Menu messages ----
// Sent to a menu bar. First parameter: MPFROM2SHORT(item id, TRUE to look in
// the pull-downs too). MM_SETITEMATTR's second parameter is
// MPFROM2SHORT(mask, values): the attributes in the mask take the values'
// bits, the others stay; the result is TRUE when the item was found.
// MM_QUERYITEMATTR's second parameter is the mask; the result is the item's
// attributes within it (0 for an item that is not there).
constexpr ULONG MM_QUERYITEMATTR = 0x0191;
constexpr ULONG MM_SETITEMATTR = 0x0192;

// A disabled item is shown greyed and cannot be chosen.
constexpr USHORT MIA_DISABLED = 0x4000;
