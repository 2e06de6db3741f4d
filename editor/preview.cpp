// The preview pane: the reference axes, the edited object in white with the
// selected line in red, and the line under edit in green, turned and put in
// perspective. Every paint rebuilds the display copies from the model
// copies, so a paint never accumulates error.
#include <atomic>

#include "editor/editids.h"
#include "editor/editor_state.h"
#include "model/view_scene.h"
#include "model/view_transform.h"

namespace {

ViewSettings viewOf(const EditorState* state) {
  return {state->angleX, state->angleY, state->angleZ, state->depthOffset, state->viewDistance};
}

void drawLine(HPS hps, const LineRecord& line) {
  const POINTL start{line.x1, line.y1};
  const POINTL end{line.x2, line.y2};
  GpiMove(hps, &start);
  GpiLine(hps, &end);
}

// The list item selected now, drawn in red over its white line. Its line
// goes through the same chain on its own, which gives it the very points
// the object's pass gave it.
void drawSelection(const EditorState* state, const ViewSettings& view, const RECTL& pane, HPS hps) {
  // The whole index: a large object has more items than 16 bits can number.
  const LONG index =
      LONGFROMMR(WinSendDlgItemMsg(state->dialogWindow, IDC_LINELIST, LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), nullptr));
  if (index < 0) return;
  const auto* line = static_cast<const WireLine*>(PVOIDFROMMR(
      WinSendDlgItemMsg(state->dialogWindow, IDC_LINELIST, LM_QUERYITEMHANDLE, MPFROMLONG(index), nullptr)));
  if (!line) return;
  WireLine source{nullptr, nullptr, line->line};
  WireLine drawn{};
  WireObject sourceObject{};
  sourceObject.head = sourceObject.tail = &source;
  WireObject drawnObject{};
  drawnObject.head = drawnObject.tail = &drawn;
  runTransformChain(&sourceObject, &drawnObject, view, pane);
  GpiSetColor(hps, CLR_RED);
  drawLine(hps, drawn.line);
}

// A pale frame round the pane while it has the focus, where the arrow keys
// turn the object.
void drawFocusFrame(HPS hps, const RECTL& pane) {
  const MATRIXLF identity{MAKEFIXED(1, 0), 0, 0, 0, MAKEFIXED(1, 0), 0, 0, 0, 1};
  GpiSetModelTransformMatrix(hps, 9, &identity, TRANSFORM_REPLACE);
  GpiSetColor(hps, CLR_PALEGRAY);
  const POINTL corners[5] = {{0, 0}, {pane.xRight - 1, 0}, {pane.xRight - 1, pane.yTop - 1}, {0, pane.yTop - 1}, {0, 0}};
  GpiMove(hps, &corners[0]);
  for (int i = 1; i < 5; ++i) GpiLine(hps, &corners[i]);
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
  const ViewSettings view = viewOf(state);
  // The objects are in the coordinates of the pane as it was at the start;
  // the model transform brings them to its size now, and to the zoom.
  RECTL model = rect;
  queryModelPane(state, &model);
  applyPreviewZoom(state, rect, hps);
  drawAxesAndObject(&state->axesModel, state->axesDisplay, &state->objectModel, state->objectDisplay, view, model,
                    hps);
  // The selection lies over the white object, the line under edit over both.
  if (state->objectDisplay && state->objectDisplay->head) drawSelection(state, view, model, hps);
  if (state->lineDisplay && state->lineDisplay->head) {
    runTransformChain(&state->lineModel, state->lineDisplay, view, model);
    GpiSetColor(hps, CLR_GREEN);
    drawLines(state->lineDisplay, hps);
  }
  if (WinQueryFocus(HWND_DESKTOP) == pane) drawFocusFrame(hps, rect);
  WinEndPaint(hps);
  notePreviewPainted(state);
}

}  // namespace

void invalidatePreview(const EditorState* state) { WinInvalidateRect(state->previewWindow, nullptr, FALSE); }

MRESULT previewWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT:
      paint(hwnd, editorState);
      return MRFROMLONG(TRUE);
    case WM_ERASEBACKGROUND:
      return MRFROMLONG(FALSE);
    default:
      if (handlePreviewInput(msg, mp1, mp2, editorState)) return MRFROMLONG(TRUE);
      return previousPreviewProc(hwnd, msg, mp1, mp2);
  }
}
