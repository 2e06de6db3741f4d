// The editor's one state record, the record behind every list item, and the
// few program-wide values.
//
// The editor keeps three objects, each twice: a model copy embedded here, in
// pane coordinates, and a display copy on the heap that every paint
// overwrites from it through the view transform. The user's own coordinates
// live in the list box texts and the point spin buttons.
//
// Each item of the line list has its line of objectModel (a WireLine*) as
// its handle. The display copy of the edited object has as many lines as
// the model, but no line of it stands for a particular item: every paint
// overwrites all of it from the model, line by line in order, so a line
// that goes into or out of the model is matched by any line of the display
// copy going the same way, the first one. A million-line object then needs
// no record per item to tie the two copies to it.
#pragma once

#include <cstddef>
#include <string>

#include "editor/edit_history.h"
#include "editor/preview_view.h"
#include "editor/window_layout.h"
#include "model/node_pool.h"
#include "model/object_file.h"
#include "model/view_scene.h"
#include "model/wire_object.h"
#include "platform/pmwin.h"

// Posted by the loader thread when it is done; first parameter 1 when the
// reference axes were read, 0 when not.
constexpr ULONG WM_LOADERDONE = WM_USER + 1;
// Posted once, after the first paint of the preview with the window shown.
constexpr ULONG WM_READY = WM_USER + 2;

// File names are kept to this many characters; longer ones are refused,
// never cut, since a cut name would later save to a different file.
constexpr std::size_t kMaxFileName = 255;

struct EditorState {
  HWND dialogWindow;   // the main dialog
  HWND menuWindow;     // its menu bar
  HWND previewWindow;  // the preview pane
  WireObject* axesDisplay;    // display copy of the reference axes
  WireObject* objectDisplay;  // display copy of the edited object, line for line with objectModel
  WireObject* lineDisplay;    // display copy of the line under edit
  WireObject axesModel;    // reference axes fitted to the pane
  WireObject objectModel;  // edited object in pane coordinates; header of the file read last
  WireObject lineModel;    // the line under edit: always exactly one line
  float depthOffset;       // depth shift of the preview: always 0.0
  TID loaderThreadId;
  LONG windowRect[4];  // saved window rectangle: left, bottom, right, top
  LONG busy;           // nonzero while the loader thread runs
  float angleX;        // rotation about X, Y and Z in radians
  float angleY;
  float angleZ;
  LONG viewDistance;  // perspective distance: 3 x the larger pane side
  char fileName[kMaxFileName + 1];  // the edited object's file; empty when none
  EditHistory history;  // Add, Edit and Delete since the last Open or New
  bool lineTakenOut;    // the line under edit is one that Edit took out of the list
  bool readyNoted;      // the first paint with the window shown has posted WM_READY
  PreviewView view;     // the preview's zoom and the drag under way
  WindowLayout layout;  // the controls' places at the start
};

// Program-wide values.
extern HAB anchorBlock;
extern HMQ mainQueue;
extern EditorState* editorState;
extern PFNWP previousPreviewProc;
// Item texts are read into this buffer (at most 255 characters).
extern char textBuffer[256];

// Copies `name` into fileName when it fits; returns false, leaving fileName
// as it was, when it is longer than kMaxFileName.
bool setFileName(EditorState* state, const char* name);

// The window procedures.
MRESULT mainDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT previewWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT aboutDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Start-up and shutdown: the program entry's whole work, with its exit code.
int runEditor(int argc, char** argv);

// The loader thread and its steps.
void loaderThread(std::uintptr_t state);
void readWindowPos(HWND dialog, EditorState* state);
int loadReferenceAxes(EditorState* state);

// The readiness signal (ready_signal.cpp): the preview tells of each paint
// with the object loaded; the dialog writes the signal on WM_READY.
void notePreviewPainted(EditorState* state);
void signalReady();

// The window's layout (window_layout.cpp): the controls' places are
// remembered at WM_INITDLG and laid out again on every WM_SIZE. The
// objects' pane coordinates belong to the preview's rectangle at the start,
// which queryModelPane gives (FALSE before it is known).
void rememberLayout(HWND dialog, EditorState* state);
void layOutDialog(HWND dialog, EditorState* state, SHORT oldWidth, SHORT oldHeight, SHORT width, SHORT height);
BOOL queryModelPane(const EditorState* state, RECTL* pane);

// Marks the preview pane for a repaint.
void invalidatePreview(const EditorState* state);
// The preview's mouse and keyboard: true when the message was taken.
bool handlePreviewInput(ULONG msg, MPARAM mp1, MPARAM mp2, EditorState* state);
// The zoom keys' commands: zoom in (steps > 0) or out about the pane's
// centre, or show the whole picture again.
void zoomPreviewByStep(EditorState* state, int steps);
void fitPreview(EditorState* state);
// Sets the model transform of a preview paint: from the pane's rectangle at
// the start to `pane`, its rectangle now, and the view's zoom.
void applyPreviewZoom(const EditorState* state, const RECTL& pane, HPS hps);

// Line editing. Every line text is "( x1, y1, z1 ) - ( x2, y2, z2 )" with
// each number a sign and at least four digits: 49 characters for the
// editor's coordinates.
constexpr std::size_t kLineTextLength = 49;
// The longest text: six numbers of a sign and ten digits.
constexpr std::size_t kWidestLineText = 2 + 6 * 11 + 2 + 2 + 7 + 2 + 2 + 2;
void formatLineText(const LineRecord* line, char* text);
void parseLineText(const char* text, LONG values[6]);
int fillLineList(EditorState* state);  // see the object reader below
void setupSpinButtons(HWND dialog, EditorState* state);
void addLine(EditorState* state);
void editLine(EditorState* state);
void deleteLine(HWND dialog, EditorState* state);
void handleControl(HWND dialog, USHORT id, USHORT code, EditorState* state);
// The item at `index` leaves the list, its lines the objects (detached, not
// freed); returns what left.
LineChange takeOutItem(EditorState* state, LONG index);
// Puts an item that takeOutItem took out back at the change's index.
void putBackItem(EditorState* state, const LineChange& change);
// The line under edit as the point spin buttons hold it, and setting it:
// the spin buttons and, scaled to the pane, lineModel.
LineRecord queryLineUnderEdit(HWND dialog);
void setLineUnderEdit(EditorState* state, const LineRecord& line);
LONG selectedItem(HWND dialog);
void selectItem(HWND dialog, LONG index);

// Undo and redo. A command records its step between beginStep and endStep;
// a step that changed no item is not kept.
void beginStep(EditorState* state, EditStep* step, bool movesLineUnderEdit);
void endStep(EditorState* state, EditStep* step);
void undoStep(EditorState* state);
void redoStep(EditorState* state);
// Frees what the history holds and starts it again, with the list matching
// its file.
void clearHistory(EditorState* state);
bool hasUnsavedChanges(const EditorState* state);
void markSaved(EditorState* state);

// The title and the question before changes are given up.
std::string shownFileName(const EditorState* state);
void updateTitle(EditorState* state);
// True when the caller may go on and drop the edited object: nothing was
// changed, or the person answered No, or Yes and the save succeeded.
bool mayDiscardChanges(HWND dialog, EditorState* state);

// The object reader: the edited object is read on a thread of its own while
// fillLineList lists the lines read so far.
// startReadingCommandLineObject starts reading the file named on the command
// line at program start, if it is an object (openEditableObject);
// startReadingObject goes on reading a file whose header
// openEditableObject has read into `header`, taking the file over.
// fillLineList waits for the read's status and, for a file that could be
// read, fills the empty list with the object's lines as they come and puts
// the object, scaled to the pane, and its display copy into the state;
// returns 1 then, 0 when there was no read or the file could not be read.
// freeObjectAside frees an object that is done with (its lines, then the
// display copy), on the reader when one runs, leaving both empty.
// stopObjectReader waits for the reader and frees everything it holds.
void startReadingCommandLineObject(const char* fileName);
void startReadingObject(ObjectFileReader* file, const WireObject& header);
void freeObjectAside(WireObject* model, WireObject** display);
void stopObjectReader();

// Menu commands.
void newObject(EditorState* state);
// Save (118) and Save As (119): each returns 1 when the file was written
// and says so in a box, or why not. A file dialog that was not confirmed
// saves and shows nothing. The file's name is taken only once it is
// written.
int saveObject(HWND dialog, EditorState* state);
int saveObjectAs(HWND dialog, EditorState* state);
// Writes the list's lines, with the header of the object read last, as an
// object file; true when the file was written, else false with the errno of
// the call that failed in `error` (0 when a value did not fit its columns).
// Items whose texts are not the editor's own lines are left out.
bool writeList(HWND dialog, const char* fileName, const EditorState* state, int* error);
void saveWindowPos(HWND dialog, EditorState* state);
// Object Settings: the dialog of the object's ten settings; a change is one
// step of the history.
void editObjectSettings(HWND dialog, EditorState* state);
// Preview in Saver: the object as it stands, unsaved changes included,
// written to a private copy that praxolin-saver shows in a window of its
// own. The editor goes on at once; the copy is removed when the saver ends,
// or at the latest by endSaverPreviews when the editor ends. A box says why
// the saver could not be started.
void previewInSaver(HWND dialog, EditorState* state);
void endSaverPreviews();
void handleCommand(HWND dialog, USHORT command, EditorState* state);
// Greys Edit and Delete while no line is selected, Undo and Redo at the
// ends of the history, and Preview in Saver while the list is empty;
// enables them otherwise.
void updateCommandStates(const EditorState* state);
