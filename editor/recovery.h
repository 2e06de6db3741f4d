// Unsaved work kept aside as it is made, and offered back after a crash.
//
// While the edited object has unsaved changes, a recovery copy of it (an
// object file) and a record naming its document (recovery_record.h) are
// kept in the user's recovery folder, written by a thread of their own at
// most every kRecoveryInterval after a change. The main thread never reads
// the list for that: the writer keeps its own copy of the list's lines in
// the user's coordinates, taken once when an object is listed (from the
// display copy, which holds the file's coordinates until the first paint)
// and brought up to date with each change the edit history records.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "editor/edit_history.h"
#include "platform/pmwin.h"

struct EditorState;

constexpr std::chrono::milliseconds kRecoveryInterval{2000};

// Posted by the recovery writer after each write; first parameter 1 when
// the copy was kept, 0 when it could not be, kListWanted when the writer
// needs the list's texts (the file it was to read them from has changed).
constexpr ULONG WM_RECOVERYKEPT = WM_USER + 3;
constexpr LONG kListWanted = 2;

// The recovery folder: $XDG_STATE_HOME/praxolin/recovery, by default
// ~/.local/state/praxolin/recovery; "" when neither variable gives a full
// path.
std::string recoveryFolder();

// The list now holds exactly the lines of the file named fileName, just
// read or saved; without a file, those of the display copy.
void keepListedFile(const EditorState* state);
// The list now holds exactly the lines of the display copy (just listed,
// not yet painted) or, after New, nothing.
void keepListedObject(const EditorState* state);
// The list's own texts, read now: when nothing else gives the list.
void keepListedTexts(const EditorState* state);
// Items went into or out of the list: a step's changes as they were made,
// or, when `undone`, undone in reverse order.
void keepChanges(const std::vector<LineChange>& changes, bool undone);
// Called whenever the title is brought up to date: with unsaved changes the
// copy is written soon, without them it is removed.
void keepRecoveryCurrent(const EditorState* state);
// The writer's report (WM_RECOVERYKEPT): a failure is told once on standard
// error and in the title until a copy is kept again.
void noteRecoveryKept(EditorState* state, LONG report);
// True while unsaved work is not being kept aside.
bool recoveryFailing();
// Removes this editor's copy and ends the writer; at the end of the program.
void stopRecovery();

// Offers the copies of editors that are no longer running: those of the
// edited file, or, with `anyDocument`, every one. Yes loads the copy as
// unsaved changes to its document, No deletes it, Cancel keeps it for
// later.
void offerRecovery(HWND dialog, EditorState* state, bool anyDocument);
