// The widgets of a frame window: the top-level frame, which holds an
// optional menu bar above its client area, and the client area, which keeps
// its controls at fixed distances from its lower-left corner. Internal to
// the layer.
#pragma once

#ifndef PLATFORM_INTERNALS
#error "internal to the desktop layer: include its public calls from platform/include/platform"
#endif

#include <QMenuBar>
#include <QPointer>
#include <QWidget>

#include "platform/types.h"

namespace pmwin {

// The screen the layer calls the desktop, in Qt coordinates.
QRect desktopRect();

// Keeps the top-level `window` above `ownerFrame` without making it a Qt
// child: a child would be disabled with its owner, and owners are disabled
// while their modal dialogs and message boxes run.
void keepAbove(QWidget* window, QWidget* ownerFrame);

class ClientArea final : public QWidget {
 public:
  explicit ClientArea(QWidget* parent) : QWidget(parent) {}
  // Puts `child` at (x, y) with size (cx, cy) in window coordinates: y is
  // the distance of the child's lower edge from the client area's.
  void place(QWidget* child, int x, int y, int cx, int cy);
  // The child's lower edge as distance from the client area's.
  int bottomOf(const QWidget* child) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeAll();

  QSize placedSize_;  // the size when the first control was placed, then the last one told
};

class DialogFrame final : public QWidget {
 public:
  // `frameFlags` are the FCF_ bits, which pick the title bar buttons.
  explicit DialogFrame(ULONG frameFlags);

  ClientArea* client() const { return client_; }
  QMenuBar* menuBar() const { return menu_; }
  void setMenuBar(QMenuBar* menu);
  // Sizes the frame so that its client area is `size`.
  void setClientSize(QSize size);
  // Fits the frame to its parts: when the menu bar's height changed since
  // the last time, the frame grows or shrinks by the difference, keeping
  // its lower edge, so that the client area keeps its size.
  void formatFrame();
  // Sets the frame's size; a frame without a sizing border stays at the
  // size the program gives it. One with a sizing border can be resized by
  // the person, never below the size its dialog was made with (and its
  // menu bar).
  void setFrameSize(QSize size);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void layoutParts();

  ClientArea* client_;
  QPointer<QMenuBar> menu_;  // null again once WinDestroyWindow deletes the bar
  int menuHeightInFrame_ = 0;
  bool sizable_;
};

}  // namespace pmwin
