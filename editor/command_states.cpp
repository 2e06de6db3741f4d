// Commands that cannot act are greyed: Edit and Delete while no line is
// selected, Undo and Redo at the ends of the history, Preview in Saver
// while the object has no line (the saver shows nothing of such an object
// and ends at once). The dialog brings them up to date after every command
// and notification, which are the only things that change the selection,
// the history or the list.
#include "editor/editids.h"
#include "editor/editor_state.h"

void updateCommandStates(const EditorState* state) {
  const HWND dialog = state->dialogWindow;
  const BOOL selected = selectedItem(dialog) >= 0 ? TRUE : FALSE;
  WinEnableWindow(WinWindowFromID(dialog, IDC_EDIT), selected);
  WinEnableWindow(WinWindowFromID(dialog, IDC_DELETE), selected);
  const EditHistory& history = state->history;
  const struct {
    USHORT id;
    bool possible;
  } items[] = {
      {IDM_UNDO, history.done > 0},
      {IDM_REDO, history.done < history.steps.size()},
      {IDM_PREVIEW, LONGFROMMR(WinSendDlgItemMsg(dialog, IDC_LINELIST, LM_QUERYITEMCOUNT, nullptr, nullptr)) > 0}};
  for (const auto& item : items)
    WinSendMsg(state->menuWindow, MM_SETITEMATTR, MPFROM2SHORT(static_cast<SHORT>(item.id), TRUE),
               MPFROM2SHORT(static_cast<SHORT>(MIA_DISABLED), static_cast<SHORT>(item.possible ? 0 : MIA_DISABLED)));
}
