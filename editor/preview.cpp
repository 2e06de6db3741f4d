// The preview pane: the reference axes, the edited object in white with the
// selected line in red, and the line under edit in green, turned and put in
// perspective. Every paint rebuilds the display copies from the model
// copies, so a paint never accumulates error and allocates nothing.
#include <atomic>

#include "editor/editids.h"
#include "editor/editor_state.h"
#include "model/view_transform.h"

namespace {

// Rotation, depth shift, perspective and the move of the model origin to the
// pane centre, from the model copy into the display copy.
void runTransformChain(const EditorState* state, const WireObject* model, WireObject* display, LONG width,
                       LONG height) {
  transformForView(model, display, state->angleX, state->angleY, state->angleZ, state->depthOffset,
                   state->viewDistance, width / 2, height / 2);
}

void drawLine(HPS hps, const LineRecord& line) {
  const POINTL start{line.x1, line.y1};
  const POINTL end{line.x2, line.y2};
  GpiMove(hps, &start);
  GpiLine(hps, &end);
}

// The list item selected now, drawn in red over its white line.
void drawSelection(const EditorState* state, HPS hps) {
  // The whole index: a large object has more items than 16 bits can number.
  const LONG index =
      LONGFROMMR(WinSendDlgItemMsg(state->dialogWindow, IDC_LINELIST, LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), nullptr));
  if (index < 0) return;
  const auto* link = static_cast<const ListItemLink*>(PVOIDFROMMR(
      WinSendDlgItemMsg(state->dialogWindow, IDC_LINELIST, LM_QUERYITEMHANDLE, MPFROMLONG(index), nullptr)));
  if (!link || !link->displayLine) return;
  GpiSetColor(hps, CLR_RED);
  drawLine(hps, link->displayLine->line);
}

void paint(HWND pane, EditorState* state) {
  const HPS hps = WinBeginPaint(pane, nullptr, nullptr);
  if (!hps) return;
  RECTL rect;
  if (!WinQueryWindowRect(pane, &rect)) {
    WinEndPaint(hps);
    return;
  }
  WinFillRect(hps, &rect, CLR_BLACK);
  if (std::atomic_ref<LONG>(state->busy).load(std::memory_order_acquire)) {
    WinEndPaint(hps);
    return;
  }
  const LONG width = rect.xRight, height = rect.yTop;
  if (state->axesDisplay && state->axesDisplay->head) {
    runTransformChain(state, &state->axesModel, state->axesDisplay, width, height);
    drawAxes(state->axesDisplay, hps);
  }
  if (state->objectDisplay && state->objectDisplay->head) {
    runTransformChain(state, &state->objectModel, state->objectDisplay, width, height);
    GpiSetColor(hps, CLR_WHITE);
    drawLines(state->objectDisplay, hps);
    drawSelection(state, hps);
  }
  if (state->lineDisplay && state->lineDisplay->head) {
    runTransformChain(state, &state->lineModel, state->lineDisplay, width, height);
    GpiSetColor(hps, CLR_GREEN);
    drawLines(state->lineDisplay, hps);
  }
  WinEndPaint(hps);
}

}  // namespace

void drawAxes(const WireObject* axes, HPS hps) {
  if (!axes) return;
  // Lines 1-5 are the X axis, 6-10 the Y axis, 11-15 the Z axis, in the
  // colours of their labels beside the rotation spin buttons.
  const WireLine* line = axes->head;
  for (LONG color : {CLR_PINK, CLR_CYAN, CLR_YELLOW}) {
    GpiSetColor(hps, color);
    for (int drawn = 0; drawn < 5 && line; ++drawn, line = line->next) drawLine(hps, line->line);
  }
}

MRESULT previewWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT:
      paint(hwnd, editorState);
      return MRFROMLONG(TRUE);
    case WM_ERASEBACKGROUND:
      return MRFROMLONG(FALSE);
    default:
      return previousPreviewProc(hwnd, msg, mp1, mp2);
  }
}
