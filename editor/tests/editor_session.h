// Runs the real editor in-process, as a person would meet it: runEditor on
// the test's thread (the GUI thread) in a scratch folder that holds
// praxolin.dat, with scripted message boxes and file dialogs, while a script
// on a second thread drives it and looks at it.
#pragma once

#include <QImage>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "editor/editor_state.h"
#include "platform/testing/scripted_desktop_services.h"
#include "tests/support/run_as_nobody.h"

class Driver;

class EditorSession {
 public:
  EditorSession();
  ~EditorSession();

  // Runs the editor with these command-line arguments (after the program
  // name) until it ends; `script` runs meanwhile on a driver thread and must
  // end the editor (close()), unless the editor ends by itself. Returns the
  // editor's exit code.
  int run(const std::vector<std::string>& args, const std::function<void(Driver&)>& script);

  ScratchFolder folder;
  ScriptedDesktopServices desktop;
  std::string axesFile;  // copied in as praxolin.dat; empty: no such file

 private:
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
  // Seconds from the editor's start to when waitUntilShown saw the window.
  double secondsToShown() const { return secondsToShown_; }
  // Lets the editor's thread handle everything queued so far.
  void settle();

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

  LONG spinValue(USHORT id);
  LONG itemCount();
  std::string itemText(LONG index);
  LONG selection();
  // Paints the preview now and returns a copy of its backing image.
  QImage paintPreview();
  // Ends the editor as the system menu's Close does.
  void close();

 private:
  const std::atomic<bool>* editorEnded_;
  std::chrono::steady_clock::time_point started_;
  double secondsToShown_ = 0;
};

// Pixels of an image that have exactly the colour of a colour index.
int countPixels(const QImage& image, LONG colorIndex);
