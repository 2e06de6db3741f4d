// Building the object line by line: the list texts, the spin buttons, and
// Add, Edit and Delete, each recorded as one step for undo.
//
// The list box has one item per line of objectModel, in the same order, each
// with its line as its handle, and objectDisplay has as many lines. Lines go
// in at the top of all three; an item comes out with its own line and the
// display copy's first line; undo puts them back where they were.
#include <cstring>

#include "editor/editids.h"
#include "editor/editor_state.h"

namespace {

constexpr USHORT kPointSpins[6] = {IDC_START_X, IDC_START_Y, IDC_START_Z, IDC_END_X, IDC_END_Y, IDC_END_Z};

LONG* coordinates(LineRecord* line, int index) {
  LONG* fields[6] = {&line->x1, &line->y1, &line->z1, &line->x2, &line->y2, &line->z2};
  return fields[index];
}

LONG coordinate(const LineRecord& line, int index) {
  const LONG values[6] = {line.x1, line.y1, line.z1, line.x2, line.y2, line.z2};
  return values[index];
}

LONG querySpin(HWND dialog, USHORT id) {
  LONG value = 0;
  WinSendDlgItemMsg(dialog, id, SPBM_QUERYVALUE, MPFROMP(&value), MPFROM2SHORT(0, SPBQ_ALWAYSUPDATE));
  return value;
}

void setSpin(HWND dialog, USHORT id, LONG value) {
  WinSendDlgItemMsg(dialog, id, SPBM_SETCURRENTVALUE, MPFROMLONG(value), nullptr);
}

// User coordinates become pane coordinates with the factor that scaleToPane
// applies to a loaded object: min(width, height) / 2000 in single precision,
// the product formed in double and truncated.
float paneScale(const EditorState* state) {
  RECTL pane{};
  queryModelPane(state, &pane);
  return static_cast<float>((pane.xRight < pane.yTop ? pane.xRight : pane.yTop) / 2000.0);
}

LONG toPane(LONG value, float scale) { return static_cast<LONG>(value * static_cast<double>(scale)); }

HWND lineList(const EditorState* state) { return WinWindowFromID(state->dialogWindow, IDC_LINELIST); }

}  // namespace

void setupSpinButtons(HWND dialog, EditorState*) {
  // Each group of three: limits and value one button after another, then
  // the text limits.
  struct Group {
    USHORT ids[3];
    LONG upper;
    LONG lower;
    SHORT textLimit;
  };
  const Group groups[] = {{{IDC_ROTATE_X, IDC_ROTATE_Y, IDC_ROTATE_Z}, 359, 0, 3},
                          {{IDC_START_X, IDC_START_Y, IDC_START_Z}, 1000, -999, 4},
                          {{IDC_END_X, IDC_END_Y, IDC_END_Z}, 1000, -999, 4}};
  for (const Group& group : groups) {
    for (USHORT id : group.ids) {
      WinSendDlgItemMsg(dialog, id, SPBM_SETLIMITS, MPFROMLONG(group.upper), MPFROMLONG(group.lower));
      setSpin(dialog, id, 0);
    }
    for (USHORT id : group.ids) WinSendDlgItemMsg(dialog, id, SPBM_SETTEXTLIMIT, MPFROMSHORT(group.textLimit), nullptr);
  }
}

void handleControl(HWND dialog, USHORT id, USHORT code, EditorState* state) {
  if (id == IDC_LINELIST) {
    if (code == LN_SELECT) invalidatePreview(state);
    return;
  }
  if (code != SPBN_ENDSPIN && code != SPBN_KILLFOCUS) return;
  if (id >= IDC_ROTATE_X && id <= IDC_ROTATE_Z) {
    const float angle = angleFromDegrees(querySpin(dialog, id));
    float* angles[3] = {&state->angleX, &state->angleY, &state->angleZ};
    *angles[id - IDC_ROTATE_X] = angle;
    invalidatePreview(state);
  } else if (id >= IDC_START_X && id <= IDC_END_Z) {
    *coordinates(&state->lineModel.head->line, id - IDC_START_X) = toPane(querySpin(dialog, id), paneScale(state));
    invalidatePreview(state);
  }
}

namespace {

// Add's first six steps: the line under edit goes in at the top of the
// object and of the list.
LineChange putLineUnderEditOnTop(EditorState* state) {
  const HWND dialog = state->dialogWindow;
  // A value typed into a spin button takes effect when the button loses the
  // focus. Add may come without that (a mnemonic or a menu shortcut), so the
  // six values are taken now, as their notifications would have: the line
  // drawn and stored is then always the line listed.
  const float scale = paneScale(state);
  LineRecord& edited = state->lineModel.head->line;
  for (int i = 0; i < 6; ++i) *coordinates(&edited, i) = toPane(querySpin(dialog, kPointSpins[i]), scale);

  prependLine(&state->objectModel, &edited);
  LineRecord& listed = state->lineDisplay->head->line;
  for (int i = 0; i < 6; ++i) *coordinates(&listed, i) = querySpin(dialog, kPointSpins[i]);
  if (!state->objectDisplay) {
    state->objectDisplay = new WireObject;
    clearObject(state->objectDisplay);
  }
  prependLine(state->objectDisplay, &listed);
  formatLineText(&listed, textBuffer);
  const HWND list = lineList(state);
  WinSendMsg(list, LM_INSERTITEM, MPFROMLONG(0), MPFROMP(textBuffer));
  WinSendMsg(list, LM_SETITEMHANDLE, MPFROMLONG(0), MPFROMP(state->objectModel.head));
  return {true, 0, state->objectModel.head, state->objectDisplay->head, textBuffer};
}

}  // namespace

LONG selectedItem(HWND dialog) {
  return LONGFROMMR(WinSendDlgItemMsg(dialog, IDC_LINELIST, LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), nullptr));
}

void selectItem(HWND dialog, LONG index) {
  if (index >= 0)
    WinSendDlgItemMsg(dialog, IDC_LINELIST, LM_SELECTITEM, MPFROMLONG(index), MPFROMLONG(TRUE));
  else
    WinSendDlgItemMsg(dialog, IDC_LINELIST, LM_SELECTITEM, MPFROMLONG(LIT_NONE), MPFROMLONG(FALSE));
}

LineChange takeOutItem(EditorState* state, LONG index) {
  const HWND list = lineList(state);
  auto* line = static_cast<WireLine*>(PVOIDFROMMR(WinSendMsg(list, LM_QUERYITEMHANDLE, MPFROMLONG(index), nullptr)));
  WinSendMsg(list, LM_QUERYITEMTEXT, MPFROMITEMANDSIZE(index, sizeof textBuffer), MPFROMP(textBuffer));
  WireLine* display = nullptr;
  if (line) {
    detachLine(&state->objectModel, line);
    display = state->objectDisplay->head;
    detachLine(state->objectDisplay, display);
  }
  WinSendMsg(list, LM_DELETEITEM, MPFROMLONG(index), nullptr);
  return {false, index, line, display, textBuffer};
}

void putBackItem(EditorState* state, const LineChange& change) {
  const HWND list = lineList(state);
  WinSendMsg(list, LM_INSERTITEM, MPFROMLONG(change.index), MPFROMP(change.text.c_str()));
  WinSendMsg(list, LM_SETITEMHANDLE, MPFROMLONG(change.index), MPFROMP(change.line));
  if (change.line) {
    reattachLine(&state->objectModel, change.line);
    reattachLine(state->objectDisplay, change.display);
  }
}

LineRecord queryLineUnderEdit(HWND dialog) {
  LineRecord line{};
  for (int i = 0; i < 6; ++i) *coordinates(&line, i) = querySpin(dialog, kPointSpins[i]);
  return line;
}

void setLineUnderEdit(EditorState* state, const LineRecord& line) {
  const float scale = paneScale(state);
  LineRecord& edited = state->lineModel.head->line;
  for (int i = 0; i < 6; ++i) {
    const LONG value = coordinate(line, i);
    setSpin(state->dialogWindow, kPointSpins[i], value);
    *coordinates(&edited, i) = toPane(value, scale);
  }
}

void addLine(EditorState* state) {
  const HWND dialog = state->dialogWindow;
  EditStep step;
  beginStep(state, &step, true);
  step.changes.push_back(putLineUnderEditOnTop(state));
  const LineRecord& listed = state->lineDisplay->head->line;
  LineRecord& edited = state->lineModel.head->line;

  // The next line runs from the origin to the start point of this one.
  for (int i = 0; i < 3; ++i) setSpin(dialog, kPointSpins[i], 0);
  setSpin(dialog, IDC_END_X, listed.x1);
  setSpin(dialog, IDC_END_Y, listed.y1);
  setSpin(dialog, IDC_END_Z, listed.z1);
  edited.x2 = edited.x1;
  edited.y2 = edited.y1;
  edited.z2 = edited.z1;
  edited.x1 = edited.y1 = edited.z1 = 0;
  state->lineTakenOut = false;

  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, IDC_START_X));
  // Selecting the new item repaints the preview through LN_SELECT.
  WinSendDlgItemMsg(dialog, IDC_LINELIST, LM_SELECTITEM, MPFROMLONG(0), MPFROMLONG(TRUE));
  endStep(state, &step);
}

void editLine(EditorState* state) {
  const HWND dialog = state->dialogWindow;
  LONG index = selectedItem(dialog);
  if (index < 0) return;
  WinSendDlgItemMsg(dialog, IDC_LINELIST, LM_QUERYITEMTEXT, MPFROMITEMANDSIZE(index, sizeof textBuffer),
                    MPFROMP(textBuffer));
  if (std::strlen(textBuffer) != kLineTextLength) return;
  LONG values[6];
  parseLineText(textBuffer, values);
  EditStep step;
  beginStep(state, &step, true);
  // The line that an earlier Edit took out is not dropped for this one: it
  // goes back in at the top, as Add would put it, and the selected item
  // moves down by one.
  if (state->lineTakenOut) {
    step.changes.push_back(putLineUnderEditOnTop(state));
    ++index;
  }
  setLineUnderEdit(state, LineRecord{values[0], values[1], values[2], values[3], values[4], values[5]});
  step.changes.push_back(takeOutItem(state, index));
  state->lineTakenOut = true;
  invalidatePreview(state);
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, IDC_START_X));
  endStep(state, &step);
}

void deleteLine(HWND dialog, EditorState* state) {
  const LONG index = selectedItem(dialog);
  if (index < 0) return;
  EditStep step;
  beginStep(state, &step, false);
  step.changes.push_back(takeOutItem(state, index));
  // The line that takes its place is selected (the one above when the last
  // went), so Delete can be pressed again.
  const LONG count = LONGFROMMR(WinSendDlgItemMsg(dialog, IDC_LINELIST, LM_QUERYITEMCOUNT, nullptr, nullptr));
  if (count > 0) selectItem(dialog, index < count ? index : count - 1);
  invalidatePreview(state);
  endStep(state, &step);
}
