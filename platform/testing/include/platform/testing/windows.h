// What tests may look at behind a window handle: the Qt widget that shows
// the window, the picture a self-drawing window painted, and the way back
// from a widget to its window. Programs reach their windows through the
// public calls only.
#pragma once

#include <QImage>
#include <QWidget>

#include "platform/handles.h"

namespace pmtest {

// The widget of `hwnd`, or null for an unknown window or one without one.
QWidget* widgetOf(HWND hwnd);

// The backing image of a window that draws itself (a static frame and
// whatever subclasses one), or null. It has the screen's device pixels:
// its devicePixelRatio() of them per window pixel.
const QImage* backingImageOf(HWND hwnd);

// Where item `index` of list box `list` is on screen: the widget that
// takes the mouse there and the item's row in that widget's coordinates.
// A null widget when `list` is no list box or the item is not shown.
struct ListRow {
  QWidget* widget = nullptr;
  QRect rect;
};
ListRow listItemRow(HWND list, LONG index);

// The window whose widget is `widget` or its nearest ancestor, or NULLHANDLE.
HWND windowFromWidget(const QWidget* widget);

}  // namespace pmtest
