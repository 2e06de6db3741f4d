// The built-in control classes: each makes its Qt widget from a control
// template and carries out its class's messages in a built-in window
// procedure. Internal to the layer.
#pragma once

#ifndef PLATFORM_INTERNALS
#error "internal to the desktop layer: include its public calls from platform/include/platform"
#endif

#include <QWidget>

#include "platform/resources.h"
#include "window/window_table.h"

namespace pmwin {

struct ControlParts {
  QWidget* widget;
  WindowKind kind;
  PFNWP proc;
};

ControlParts makeStatic(const ControlTemplate& control, QWidget* parent);
ControlParts makePushButton(const ControlTemplate& control, QWidget* parent);
ControlParts makeSpinButton(const ControlTemplate& control, QWidget* parent);
ControlParts makeListBox(const ControlTemplate& control, QWidget* parent);

// Sends WM_CONTROL with (id, code) to the owner of control `hwnd`; nothing
// when the control is gone.
void notifyOwner(HWND hwnd, USHORT code);

// Applies the presentation parameters that every class understands
// (foreground colour, font).
void applyPresParams(QWidget* widget, const std::vector<PresParam>& params);

}  // namespace pmwin
