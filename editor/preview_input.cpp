// The mouse and the keyboard in the preview pane.
//
// Dragging with the left button turns the object: across about Y, up and
// down about X, across with Shift about Z, one degree per pixel, and the
// rotation spin buttons follow. A press and release without a drag is a
// click that picks the line under the pointer; a double click starts Edit
// on it. The wheel zooms about the pointer. With the pane focused, the
// arrow keys turn by 5 degrees (1 with Shift). Ctrl++ and Ctrl+- zoom about
// the pane centre and Ctrl+0 shows the whole picture again from anywhere in
// the window: they are commands of its accelerator table.
#include <algorithm>
#include <cmath>

#include "editor/editids.h"
#include "editor/editor_state.h"
#include "editor/picking.h"
#include "model/view_scene.h"

namespace {

constexpr USHORT kRotationSpins[3] = {IDC_ROTATE_X, IDC_ROTATE_Y, IDC_ROTATE_Z};
// A press that moves no farther than this is a click, not a drag.
constexpr LONG kClickSlop = 2;
// A click picks a line that passes within this many pixels.
constexpr double kPickTolerance = 4.0;
// One notch of the wheel, or Ctrl++, zooms by this factor.
constexpr double kZoomStep = 1.25;
constexpr double kZoomLeast = 1.0 / 16, kZoomMost = 256.0;

// Where a point of the objects' pane coordinates is drawn now: at
// (x scale + shiftX, y scale + shiftY).
struct Mapping {
  double scale;
  double shiftX;
  double shiftY;
};

// The pane at the start fitted to the pane now (uniformly, centre on
// centre, as the transform chain centres), then the zoom. Until the window
// is resized or zoomed this is the identity, and the picture is exactly
// the chain's.
Mapping mappingOf(const EditorState* state, const RECTL& pane) {
  RECTL model = pane;
  queryModelPane(state, &model);
  const double fit = std::min(static_cast<double>(pane.xRight) / model.xRight, static_cast<double>(pane.yTop) / model.yTop);
  const PreviewView& view = state->view;
  return {view.zoom * fit, view.zoom * (pane.xRight / 2 - fit * (model.xRight / 2)) + view.shiftX,
          view.zoom * (pane.yTop / 2 - fit * (model.yTop / 2)) + view.shiftY};
}

POINTL pointerOf(MPARAM mp1) { return {SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)}; }
USHORT flagsOf(MPARAM mp2) { return static_cast<USHORT>(SHORT2FROMMP(mp2)); }

LONG queryDegrees(HWND dialog, USHORT id) {
  LONG value = 0;
  WinSendDlgItemMsg(dialog, id, SPBM_QUERYVALUE, MPFROMP(&value), MPFROM2SHORT(0, SPBQ_ALWAYSUPDATE));
  return value;
}

// Sets the rotation about one axis: its spin button and its angle, which
// go round (359 + 1 = 0).
void setDegrees(EditorState* state, int axis, LONG degrees) {
  degrees = ((degrees % 360) + 360) % 360;
  WinSendDlgItemMsg(state->dialogWindow, kRotationSpins[axis], SPBM_SETCURRENTVALUE, MPFROMLONG(degrees), nullptr);
  float* angles[3] = {&state->angleX, &state->angleY, &state->angleZ};
  *angles[axis] = angleFromDegrees(degrees);
}

void turnBy(EditorState* state, int axis, LONG degrees) {
  setDegrees(state, axis, queryDegrees(state->dialogWindow, kRotationSpins[axis]) + degrees);
  invalidatePreview(state);
}

void drag(EditorState* state, POINTL at, USHORT flags) {
  PreviewView& view = state->view;
  const LONG across = at.x - view.pressedAt.x, up = at.y - view.pressedAt.y;
  if (!view.dragged && std::abs(across) <= kClickSlop && std::abs(up) <= kClickSlop) return;
  view.dragged = true;
  const LONG* start = view.degreesAtPress;
  if (flags & KC_SHIFT) {
    setDegrees(state, 0, start[0]);
    setDegrees(state, 1, start[1]);
    setDegrees(state, 2, start[2] + across);
  } else {
    setDegrees(state, 0, start[0] - up);
    setDegrees(state, 1, start[1] + across);
    setDegrees(state, 2, start[2]);
  }
  invalidatePreview(state);
}

void zoomAbout(EditorState* state, double factor, double x, double y) {
  PreviewView& view = state->view;
  const double zoom = std::clamp(view.zoom * factor, kZoomLeast, kZoomMost);
  const double taken = zoom / view.zoom;
  // The point under (x, y) stays there: x = zoom p + shift before and after.
  view.shiftX = x - taken * (x - view.shiftX);
  view.shiftY = y - taken * (y - view.shiftY);
  view.zoom = zoom;
  invalidatePreview(state);
}

// The line under a click, selected in the list (which scrolls to it and
// repaints the preview through LN_SELECT); -1 when no line is near.
LONG pick(EditorState* state, POINTL at) {
  if (!state->objectDisplay || !state->objectDisplay->head) return -1;
  RECTL pane{};
  WinQueryWindowRect(state->previewWindow, &pane);
  const Mapping mapping = mappingOf(state, pane);
  const LONG index = pickLine(state->objectDisplay, (at.x - mapping.shiftX) / mapping.scale,
                              (at.y - mapping.shiftY) / mapping.scale, kPickTolerance / mapping.scale);
  if (index >= 0) selectItem(state->dialogWindow, index);
  return index;
}

bool handleKey(EditorState* state, USHORT flags, USHORT key) {
  if (flags & KC_KEYUP) return false;
  if ((flags & KC_VIRTUALKEY) && !(flags & (KC_CTRL | KC_ALT))) {
    const LONG step = (flags & KC_SHIFT) ? 1 : 5;
    switch (key) {
      case VK_LEFT: turnBy(state, 1, -step); return true;
      case VK_RIGHT: turnBy(state, 1, step); return true;
      case VK_UP: turnBy(state, 0, -step); return true;
      case VK_DOWN: turnBy(state, 0, step); return true;
      default: return false;
    }
  }
  return false;
}

}  // namespace

bool handlePreviewInput(ULONG msg, MPARAM mp1, MPARAM mp2, EditorState* state) {
  PreviewView& view = state->view;
  switch (msg) {
    case WM_BUTTON1DOWN:
      view.pressed = true;
      view.dragged = false;
      view.pressedAt = pointerOf(mp1);
      for (int axis = 0; axis < 3; ++axis) view.degreesAtPress[axis] = queryDegrees(state->dialogWindow, kRotationSpins[axis]);
      return true;
    case WM_MOUSEMOVE:
      if (!view.pressed) return false;
      drag(state, pointerOf(mp1), flagsOf(mp2));
      return true;
    case WM_BUTTON1UP:
      if (!view.pressed) return false;
      view.pressed = false;
      if (!view.dragged) pick(state, pointerOf(mp1));
      return true;
    case WM_BUTTON1DBLCLK:
      // Edit goes through the dialog as the button's command would.
      if (pick(state, pointerOf(mp1)) >= 0)
        WinPostMsg(state->dialogWindow, WM_COMMAND, MPFROMSHORT(static_cast<SHORT>(IDC_EDIT)),
                   MPFROM2SHORT(CMDSRC_OTHER, TRUE));
      return true;
    case WM_MOUSEWHEEL: {
      const POINTL at = pointerOf(mp1);
      zoomAbout(state, std::pow(kZoomStep, SHORT1FROMMP(mp2) / 120.0), at.x, at.y);
      return true;
    }
    case WM_CHAR:
      return handleKey(state, static_cast<USHORT>(SHORT1FROMMP(mp1)), static_cast<USHORT>(SHORT2FROMMP(mp2)));
    case WM_SETFOCUS:
      invalidatePreview(state);
      return false;
    default:
      return false;
  }
}

void applyPreviewZoom(const EditorState* state, const RECTL& pane, HPS hps) {
  const Mapping mapping = mappingOf(state, pane);
  const auto fixed = static_cast<FIXED>(std::lround(mapping.scale * 65536.0));
  const MATRIXLF matrix{fixed, 0, 0, 0, fixed, 0, static_cast<LONG>(std::lround(mapping.shiftX)),
                        static_cast<LONG>(std::lround(mapping.shiftY)), 1};
  GpiSetModelTransformMatrix(hps, 9, &matrix, TRANSFORM_REPLACE);
}

void zoomPreviewByStep(EditorState* state, int steps) {
  RECTL pane{};
  WinQueryWindowRect(state->previewWindow, &pane);
  zoomAbout(state, std::pow(kZoomStep, steps), pane.xRight / 2, pane.yTop / 2);
}

void fitPreview(EditorState* state) {
  state->view.zoom = 1.0;
  state->view.shiftX = state->view.shiftY = 0.0;
  invalidatePreview(state);
}
