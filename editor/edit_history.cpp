// Undo and redo of Add, Edit, Delete and Object Settings.
//
// Undoing a step applies the inverse of its changes in reverse order, so the
// list and the objects pass back through exactly the states they had, node
// for node; that is what lets a detached line go back between the neighbours
// it remembers.
#include "editor/editids.h"
#include "editor/editor_state.h"
#include "editor/recovery.h"

namespace {

void freeChangeLines(const LineChange& change) {
  if (!change.line) return;
  freeDetachedLine(change.line);
  freeDetachedLine(change.display);
}

// Frees the lines that the history holds in the steps from `first` on.
void freeHeldLines(EditHistory& history, std::size_t first) {
  for (std::size_t i = first; i < history.steps.size(); ++i) {
    const bool inEffect = i < history.done;
    // A change in effect holds its lines when it took them out; an undone
    // one when it had put them in.
    for (const LineChange& change : history.steps[i].changes)
      if (change.putIn != inEffect) freeChangeLines(change);
  }
}

void restore(EditorState* state, const LineRecord& line, LONG selection, bool takenOut, bool moveLine) {
  if (moveLine) setLineUnderEdit(state, line);
  state->lineTakenOut = takenOut;
  selectItem(state->dialogWindow, selection);
  WinInvalidateRect(state->previewWindow, nullptr, FALSE);
  updateTitle(state);
}

}  // namespace

void beginStep(EditorState* state, EditStep* step, bool movesLineUnderEdit) {
  step->changes.clear();
  step->changesSettings = false;
  step->movesLineUnderEdit = movesLineUnderEdit;
  if (movesLineUnderEdit) step->lineBefore = queryLineUnderEdit(state->dialogWindow);
  step->selectionBefore = selectedItem(state->dialogWindow);
  step->takenOutBefore = state->lineTakenOut;
}

void endStep(EditorState* state, EditStep* step) {
  if (step->changes.empty() && !step->changesSettings) return;
  if (step->movesLineUnderEdit) step->lineAfter = queryLineUnderEdit(state->dialogWindow);
  step->selectionAfter = selectedItem(state->dialogWindow);
  step->takenOutAfter = state->lineTakenOut;
  EditHistory& history = state->history;
  // A new step ends what was undone: it can no longer be redone.
  freeHeldLines(history, history.done);
  history.steps.resize(history.done);
  if (history.savedAt > static_cast<std::ptrdiff_t>(history.done)) history.savedAt = -1;
  history.steps.push_back(std::move(*step));
  ++history.done;
  keepChanges(history.steps.back().changes, false);
  updateTitle(state);
}

void undoStep(EditorState* state) {
  EditHistory& history = state->history;
  if (history.done == 0) return;
  const EditStep& step = history.steps[--history.done];
  for (auto change = step.changes.rbegin(); change != step.changes.rend(); ++change) {
    if (change->putIn)
      takeOutItem(state, change->index);
    else
      putBackItem(state, *change);
  }
  if (step.changesSettings) state->objectModel.header = step.settingsBefore;
  keepChanges(step.changes, true);
  restore(state, step.lineBefore, step.selectionBefore, step.takenOutBefore, step.movesLineUnderEdit);
}

void redoStep(EditorState* state) {
  EditHistory& history = state->history;
  if (history.done == history.steps.size()) return;
  const EditStep& step = history.steps[history.done++];
  for (const LineChange& change : step.changes) {
    if (change.putIn)
      putBackItem(state, change);
    else
      takeOutItem(state, change.index);
  }
  if (step.changesSettings) state->objectModel.header = step.settingsAfter;
  keepChanges(step.changes, false);
  restore(state, step.lineAfter, step.selectionAfter, step.takenOutAfter, step.movesLineUnderEdit);
}

void clearHistory(EditorState* state) {
  EditHistory& history = state->history;
  freeHeldLines(history, 0);
  history.steps.clear();
  history.done = 0;
  history.savedAt = 0;
}

bool hasUnsavedChanges(const EditorState* state) {
  return state->history.savedAt != static_cast<std::ptrdiff_t>(state->history.done);
}

void markSaved(EditorState* state) {
  state->history.savedAt = static_cast<std::ptrdiff_t>(state->history.done);
  // The file now holds the list, and is where the recovery writer finds it.
  keepListedFile(state);
  updateTitle(state);
}
