// Runs the real editor in-process, as a person would meet it: runEditor on
// the test's thread (the GUI thread) in a scratch folder that holds a copy
// of praxolin.dat, with scripted message boxes and file dialogs, while a
// script on a second thread drives it and looks at it.
//
// Everything a session reads or writes is in its scratch folder: the
// checkout and the build tree are never opened for writing, and a session
// that runs as another user (runAsNobody) needs nothing from them once it
// has been set up.
#pragma once

#include <QImage>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor_state.h"
#include "platform/testing/scripted_desktop_services.h"
#include "tests/support/run_as_nobody.h"

class Driver;

class EditorSession {
 public:
  // Makes the scratch folder and copies praxolin.dat into it; profiles that
  // are not in the folder are kept in its "config/praxolin" while the
  // session lasts, and recovery copies in its "state/praxolin/recovery".
  EditorSession();
  ~EditorSession();

  // Copies examples/<name> from the checkout into the scratch folder and
  // returns the copy's path.
  std::string example(const std::string& name);

  // Runs the editor with these command-line arguments (after the program
  // name) until it ends; `script` runs meanwhile on a driver thread and must
  // end the editor (close() or quit()), unless the editor ends by itself; an
  // editor still running 5 seconds after the script is ended and fails the
  // test. Returns the editor's exit code.
  int run(const std::vector<std::string>& args, const std::function<void(Driver&)>& script);

  ScratchFolder folder;
  ScriptedDesktopServices desktop;

 private:
  std::optional<std::string> previousConfigHome_;
  std::optional<std::string> previousStateHome_;
  std::string previousFolder_;
};

// The script's handle on the running editor. Every call waits until the
// editor's thread has carried it out.
class Driver {
 public:
  Driver(const std::atomic<bool>* editorEnded, std::chrono::steady_clock::time_point started)
      : editorEnded_(editorEnded), started_(started) {}

  // Runs `work` on the GUI thread.
  void gui(const std::function<void()>& work);
  // Waits until start-up has shown the window; false when the editor ended
  // without showing it, or after 20 seconds.
  bool waitUntilShown();
  // Seconds from the editor's start to now.
  double secondsSinceStart() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  }
  // Lets the editor's thread handle everything queued so far.
  void settle();
  // Whether the editor has ended.
  bool ended() const { return *editorEnded_; }

  HWND dialog();
  HWND control(USHORT id);
  // A menu command, as the menu bar posts it.
  void command(USHORT id);
  // Gives the control the focus (the one that had it loses it).
  void focus(USHORT id);
  // Types into a spin button: selects its text and types `text`.
  void typeInto(USHORT id, const std::string& text);
  void key(USHORT focusId, int qtKey, int modifiers = 0);
  void click(USHORT buttonId);
  void selectItem(LONG index);

  // The main window's title as the desktop shows it, mark included.
  std::string title();

  LONG spinValue(USHORT id);
  LONG itemCount();
  std::string itemText(LONG index);
  LONG selection();
  // Paints the preview now and returns a copy of its backing image.
  QImage paintPreview();
  // Ends the editor as the system menu's Close does, which asks about
  // unsaved changes first.
  void close();
  // Ends the editor's message loop without asking anything, for a script
  // that is done looking; the shutdown runs as after Close.
  void quit();

 private:
  const std::atomic<bool>* editorEnded_;
  std::chrono::steady_clock::time_point started_;
};

// Pixels of an image that have exactly the colour of a colour index.
int countPixels(const QImage& image, LONG colorIndex);

// Checks that a window was placed at the rectangle {left, bottom, right,
// top}: its size exactly, its place up to the desktop's own correction. A
// desktop keeps window frames on the screen and pushes a window whose left
// or top edge lies closer to the screen's edge than its frame is wide
// inward by that width (2 pixels under Qt's offscreen platform); a window
// centred instead lies much further off.
void expectPlacedAt(const SWP& placed, const LONG (&rect)[4]);
