// The window layer: anchor blocks and queues, windows and their procedures,
// messages, dialogs, menus, icons, geometry, painting and the desktop
// services (message boxes, the file dialog, the alarm).
//
// Threads. Each thread that uses the layer calls WinInitialize and, when it
// takes or sends messages, WinCreateMsgQueue. The thread that first calls
// WinInitialize while no QApplication exists creates it and becomes the
// GUI thread; all windows belong to the GUI thread, since Qt widgets can
// only live there. Calls that touch a window from another thread are handed
// to the GUI thread and wait for it, the same way a cross-thread WinSendMsg
// does, so the GUI thread must be in WinGetMsg, in a modal loop or otherwise
// running Qt's event loop for them to finish.
//
// Coordinates. Desktop and window coordinates have their origin at the
// lower-left corner and y growing upward. A window's position is relative to
// its parent: a top-level frame's to the screen, a control's to the lower
// left corner of its dialog's client area.
#pragma once

#include <cstddef>

#include "platform/gpi.h"
#include "platform/handles.h"
#include "platform/messages.h"
#include "platform/styles.h"

// ---- Records ----

// A window's position, size and visibility, as WinQueryWindowPos reports it.
struct SWP {
  ULONG fl;  // SWP_SHOW or SWP_HIDE
  LONG cy;
  LONG cx;
  LONG y;
  LONG x;
  HWND hwndInsertBehind;
  HWND hwnd;
};

// Flags of the file dialog.
constexpr ULONG FDS_CENTER = 0x0001;
constexpr ULONG FDS_OPEN_DIALOG = 0x0100;
constexpr ULONG FDS_SAVEAS_DIALOG = 0x0200;

// FILEDLG.lSRC after WinFileDlg.
constexpr LONG FDS_SUCCESSFUL = 0;
constexpr LONG FDS_ERR_PATH_TOO_LONG = 3;

constexpr std::size_t CCHMAXPATH = 260;

// The standard file dialog's settings and result. Callers zero it, set cbSize
// to sizeof(FILEDLG), the flags and, in szFullFile, either a mask such as
// "*.lnz" or a name to start with, after the folder to start in (the
// current folder when there is none). After WinFileDlg, lReturn is DID_OK
// when a file was chosen (its full name is in szFullFile) and DID_CANCEL
// otherwise.
//
// pszIType names the files shown, with their mask: "Wireframe objects
// (*.lnz)". With one mask "*.EXT", a Save As dialog adds ".EXT" to a name
// typed without a dot, and asks before it hands back the name of a file
// that exists; No leaves the dialog up for another name.
struct FILEDLG {
  ULONG cbSize;
  ULONG fl;
  LONG lReturn;
  LONG lSRC;
  const char* pszTitle;     // null: "Open" or "Save As"
  const char* pszOKButton;  // null: the dialog's own
  const char* pszIType;     // null: the mask in szFullFile, or every file
  char szFullFile[CCHMAXPATH];
  LONG x;
  LONG y;
};

constexpr std::size_t MAXNAMEL = 60;

// A task-list entry: the window, its icon and its title.
struct SWCNTRL {
  HWND hwnd;
  HPOINTER hwndIcon;
  LHANDLE hprog;
  PID idProcess;
  ULONG idSession;
  ULONG uchVisibility;  // SWL_VISIBLE, SWL_INVISIBLE or SWL_GRAYED
  ULONG fbJump;         // SWL_JUMPABLE or SWL_NOTJUMPABLE
  char szSwtitle[MAXNAMEL + 4];
};

// ---- Anchor blocks and queues ----

HAB WinInitialize(ULONG options);
BOOL WinTerminate(HAB hab);
// One queue per thread; `size` is accepted and ignored, queues grow freely.
HMQ WinCreateMsgQueue(HAB hab, LONG size);
// Destroys the calling thread's queue and every window the thread owns;
// sends that other threads are waiting on return 0 to them.
BOOL WinDestroyMsgQueue(HMQ hmq);
// The anchor block of the thread that owns `hwnd`; 0 for an unknown window.
HAB WinQueryAnchorBlock(HWND hwnd);

// ---- Windows ----

// The child of `parent` with the identifier `id`, or NULLHANDLE.
HWND WinWindowFromID(HWND parent, ULONG id);
// Replaces the window's procedure and returns the old one (null on failure).
PFNWP WinSubclassWindow(HWND hwnd, PFNWP newProc);
// Sends WM_DESTROY to the window, then to each of its descendants, and
// forgets them all. Messages to them are dropped from then on.
BOOL WinDestroyWindow(HWND hwnd);
BOOL WinIsWindow(HAB hab, HWND hwnd);

constexpr LONG QW_PARENT = 5;
constexpr LONG QW_OWNER = 4;
// The parent or owner of `hwnd`.
HWND WinQueryWindow(HWND hwnd, LONG relation);

// ---- Messages ----

// Appends the message to the queue of the window's thread. FALSE for an
// unknown window or a thread whose queue is gone.
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Appends a message addressed to no window to the queue `hmq`.
BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2);
// Calls the window's procedure and returns its result: at once on the
// window's own thread; from another thread by handing the call to the owner
// and waiting for it, serving sends addressed to the waiting thread in the
// meantime. Returns 0 when the window is unknown, is destroyed before the
// call runs, or its thread ends first.
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG id, ULONG msg, MPARAM mp1, MPARAM mp2);
// Takes the next message for the calling thread, waiting for one. Messages
// pass the input hooks first; one that a hook swallows is skipped. When the
// queue is empty and a window of the thread is invalid, a WM_PAINT for that
// window is made. Returns FALSE when the message is WM_QUIT. `hwndFilter`
// and the range `first`..`last` (0, 0 for all) select which messages count.
BOOL WinGetMsg(HAB hab, QMSG* qmsg, HWND hwndFilter, ULONG first, ULONG last);
// As WinGetMsg but without waiting: FALSE when no message is there.
// `options` is PM_REMOVE or PM_NOREMOVE.
BOOL WinPeekMsg(HAB hab, QMSG* qmsg, HWND hwndFilter, ULONG first, ULONG last, ULONG options);
// Calls the procedure of the message's window. Messages addressed to no
// window, or to one destroyed meanwhile, are dropped (result 0).
MRESULT WinDispatchMsg(HAB hab, const QMSG* qmsg);

// Default handling of a window procedure: WM_CLOSE posts WM_QUIT; WM_PAINT
// validates; everything else returns 0.
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Default handling of a dialog procedure: WM_COMMAND DID_OK and DID_CANCEL
// dismiss the dialog with that result (other commands do nothing); WM_CLOSE
// posts WM_COMMAND DID_CANCEL; WM_SETICON sets the frame's icon;
// WM_SETTITLEMARK shows or hides the title's unsaved-changes mark;
// WM_UPDATEFRAME lays the frame out again; WM_INITDLG returns FALSE.
MRESULT WinDefDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// ---- Dialogs ----

// Creates the dialog of template `id` from `module` (NULLHANDLE: the
// program's own templates, see resources.h), sends WM_INITDLG with
// `createParams` as second parameter, and shows it when its template has
// WS_VISIBLE. Returns NULLHANDLE when there is no such template.
HWND WinLoadDlg(HWND parent, HWND owner, PFNWP dlgProc, HMODULE module, ULONG id, void* createParams);
// Loads the dialog, shows it and runs a modal loop (the owner disabled)
// until WinDismissDlg; then destroys it and returns the dismissal result,
// or DID_ERROR when the template is missing.
ULONG WinDlgBox(HWND parent, HWND owner, PFNWP dlgProc, HMODULE module, ULONG id, void* createParams);
// Ends a modal dialog with `result`, or hides a modeless one.
BOOL WinDismissDlg(HWND hwndDlg, ULONG result);

// ---- Menus, icons, task list ----

// Creates the menu bar of template `id` in the frame `frame`. Its commands
// are posted to the frame as WM_COMMAND (CMDSRC_MENU). The frame grows so
// that its client area keeps its size.
HWND WinLoadMenu(HWND frame, HMODULE module, ULONG id);
HPOINTER WinLoadPointer(HWND desktop, HMODULE module, ULONG id);
BOOL WinDestroyPointer(HPOINTER pointer);
// Gives the entry's window the entry's title and icon, which is what the
// desktop's task list shows.
HSWITCH WinAddSwitchEntry(const SWCNTRL* entry);

// ---- Accelerator tables ----

// Loads the accelerator table of template `id` from `module` (see
// resources.h); NULLHANDLE when there is no such template.
HACCEL WinLoadAccelTable(HAB hab, HMODULE module, ULONG id);
// Makes `accel` the table of the frame window `frame` (NULLHANDLE: none).
// While the focus is in the frame, a key press that matches an entry never
// reaches the focus window, whatever that window would make of it: the
// entry's command is posted to the frame as WM_COMMAND (CMDSRC_ACCELERATOR)
// instead. Keys pass the input hooks first.
BOOL WinSetAccelTable(HAB hab, HACCEL accel, HWND frame);
// Frees the table; a frame that still has it translates nothing more.
BOOL WinDestroyAccelTable(HACCEL accel);

// ---- Geometry and state ----

// The window's own rectangle: (0, 0, width, height). For HWND_DESKTOP, the
// screen.
BOOL WinQueryWindowRect(HWND hwnd, RECTL* rect);
BOOL WinQueryWindowPos(HWND hwnd, SWP* swp);
// Moves (SWP_MOVE), sizes (SWP_SIZE), shows (SWP_SHOW), hides (SWP_HIDE)
// and activates (SWP_ACTIVATE) the window; `insertBehind` is not looked at.
BOOL WinSetWindowPos(HWND hwnd, HWND insertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT value);
USHORT WinQueryWindowUShort(HWND hwnd, LONG index);
BOOL WinShowWindow(HWND hwnd, BOOL show);
BOOL WinIsWindowVisible(HWND hwnd);
BOOL WinEnableWindow(HWND hwnd, BOOL enable);
BOOL WinIsWindowEnabled(HWND hwnd);
// Gives `hwnd` the keyboard focus and activates its frame. `desktop` must be
// HWND_DESKTOP.
BOOL WinSetFocus(HWND desktop, HWND hwnd);
HWND WinQueryFocus(HWND desktop);
BOOL WinSetWindowText(HWND hwnd, const char* text);
// Copies the window's text (title, label) into `buffer`, cut to size - 1
// characters and terminated; returns the number of characters copied.
LONG WinQueryWindowText(HWND hwnd, LONG size, char* buffer);

// ---- Painting ----

// Marks the window as needing a paint; the window's thread then gets a
// WM_PAINT for it from WinGetMsg. The rectangle (null: all) is widened to
// the whole window.
BOOL WinInvalidateRect(HWND hwnd, const RECTL* rect, BOOL includeChildren);
// Starts painting a window that draws itself (a static frame and whatever
// subclasses one): returns a presentation space that draws into the
// window's backing image, sized to the window, and marks it valid. `hps`
// must be null. When `update` is not null it receives the rectangle to
// paint, which is always the whole window. NULLHANDLE for other windows.
HPS WinBeginPaint(HWND hwnd, HPS hps, RECTL* update);
// Ends the paint and shows the backing image.
BOOL WinEndPaint(HPS hps);
// Fills `rect` (xRight and yTop exclusive) with the colour index `color`.
BOOL WinFillRect(HPS hps, const RECTL* rect, LONG color);

// ---- Desktop services ----

// Shows a message box with `text`, `title` and the buttons and icon of
// `style`; the owner's frame is disabled while it is up. Returns MBID_*.
ULONG WinMessageBox(HWND parent, HWND owner, const char* text, const char* title, ULONG id, ULONG style);
// Shows the open or save-as dialog that `dlg` describes. Returns a nonzero
// handle when the dialog ran (chosen or cancelled, see lReturn), NULLHANDLE
// when `dlg` is unusable.
HWND WinFileDlg(HWND parent, HWND owner, FILEDLG* dlg);
// Sounds the alarm of kind `style` (WA_ERROR ...).
BOOL WinAlarm(HWND desktop, ULONG style);
