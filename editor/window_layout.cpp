// The main window can be resized and maximised, never below the size its
// template gives it. The preview and the list take the room: both widen
// with the window, the list takes half of the added height and the preview
// the rest, so the list shows as many more rows as fit. The Add, Edit and
// Delete buttons stay at the bottom; every other control keeps its size
// and its distance from the top.
//
// The objects stay in the coordinates of the preview as it was at the
// start; the paint scales the picture to the pane's size now (see
// preview_input.cpp), so a resize never touches a line.
#include "editor/editids.h"
#include "editor/editor_state.h"

namespace {

enum class Role { FollowTop, StayAtBottom, List, Preview };

struct LaidOut {
  USHORT id;
  Role role;
};

constexpr LaidOut kLaidOut[] = {
    {IDC_LABEL_X, Role::FollowTop},    {IDC_LABEL_Y, Role::FollowTop},      {IDC_LABEL_Z, Role::FollowTop},
    {IDC_PREVIEW, Role::Preview},      {IDC_ROTATE_X, Role::FollowTop},     {IDC_ROTATE_Y, Role::FollowTop},
    {IDC_ROTATE_Z, Role::FollowTop},   {IDC_START_X, Role::FollowTop},      {IDC_START_Y, Role::FollowTop},
    {IDC_START_Z, Role::FollowTop},    {IDC_END_X, Role::FollowTop},        {IDC_END_Y, Role::FollowTop},
    {IDC_END_Z, Role::FollowTop},      {IDC_ADD, Role::StayAtBottom},       {IDC_EDIT, Role::StayAtBottom},
    {IDC_DELETE, Role::StayAtBottom},  {IDC_LINELIST, Role::List},          {IDC_AXIS_X, Role::FollowTop},
    {IDC_AXIS_Y, Role::FollowTop},     {IDC_AXIS_Z, Role::FollowTop},       {IDC_ROTATION, Role::FollowTop},
    {IDC_LINECTRLS, Role::FollowTop},  {IDC_ENDPOINT, Role::FollowTop},     {IDC_STARTPOINT, Role::FollowTop},
};
static_assert(std::size(kLaidOut) == std::size(WindowLayout{}.controls));

}  // namespace

void rememberLayout(HWND dialog, EditorState* state) {
  WindowLayout& layout = state->layout;
  for (std::size_t i = 0; i < std::size(kLaidOut); ++i)
    WinQueryWindowPos(WinWindowFromID(dialog, kLaidOut[i].id), &layout.controls[i]);
  WinQueryWindowRect(state->previewWindow, &layout.modelPane);
}

BOOL queryModelPane(const EditorState* state, RECTL* pane) {
  *pane = state->layout.modelPane;
  return pane->xRight > 0 && pane->yTop > 0 ? TRUE : FALSE;
}

void layOutDialog(HWND dialog, EditorState* state, SHORT oldWidth, SHORT oldHeight, SHORT width, SHORT height) {
  WindowLayout& layout = state->layout;
  if (!layout.known) {
    // The first resize tells the size the controls were placed for.
    layout.known = true;
    layout.baseWidth = oldWidth + layout.slack;
    layout.baseHeight = oldHeight + layout.slack;
  }
  const LONG wider = width > layout.baseWidth ? width - layout.baseWidth : 0;
  const LONG taller = height > layout.baseHeight ? height - layout.baseHeight : 0;
  const LONG listTaller = taller / 2;
  for (std::size_t i = 0; i < std::size(kLaidOut); ++i) {
    const SWP& base = layout.controls[i];
    LONG y = base.y, cx = base.cx, cy = base.cy;
    switch (kLaidOut[i].role) {
      case Role::FollowTop: y += taller; break;
      case Role::StayAtBottom: break;
      case Role::List:
        cx += wider;
        cy += listTaller;
        break;
      case Role::Preview:
        y += listTaller;
        cx += wider;
        cy += taller - listTaller;
        break;
    }
    WinSetWindowPos(WinWindowFromID(dialog, kLaidOut[i].id), NULLHANDLE, base.x, y, cx, cy, SWP_MOVE | SWP_SIZE);
  }
}
