// An editor in a process of its own, for the recovery tests: a process can
// be killed, which is what recovery is for. Runs the real editor in-process
// (EditorSession) on the file named as its argument, if any, with recovery
// copies under the XDG_STATE_HOME it was started with, and carries out the
// commands it reads, one a line, answering each with one line:
//
//   add X1 Y1 Z1 X2 Y2 Z2   sets the point spin buttons and clicks Add  -> "done"
//   delete I                selects item I and clicks Delete           -> "done"
//   undo | redo             the Edit menu's commands                   -> "done"
//   screen PATH             writes the list as Save would, to PATH     -> "screen"
//   wait-kept PATH          waits until this editor's recovery copy
//                           holds exactly the bytes of PATH           -> "kept" or "not kept"
//   title | count | boxes   the title, the item count, the message boxes shown
//   quit                    ends the editor as Exit does, unasked      -> "ended" once it has
//
// It says "shown" once the window is up. End of input also quits.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "editor/editids.h"
#include "editor/recovery.h"
#include "editor/recovery_folder.h"
#include "editor/tests/editor_session.h"

namespace {

std::string contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// This process's copy, as its record names it; "" when there is none.
std::string keptCopy() {
  const std::string folder = recoveryFolder();
  RecoveryRecord record;
  const std::string name = recoveryPrefix(getpid(), processStart(getpid())) + "record";
  if (!parseRecoveryRecord(contents(folder + "/" + name), &record).empty()) return "";
  return contents(folder + "/" + record.copy);
}

void say(const std::string& line) {
  std::cout << line << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
  const char* stateHome = std::getenv("XDG_STATE_HOME");
  const std::string recoveryHome = stateHome ? stateHome : "";
  EditorSession session;
  // The session gives itself a state folder of its own; this probe shares
  // the one it was started with.
  setenv("XDG_STATE_HOME", recoveryHome.c_str(), 1);
  std::vector<std::string> args;
  if (argc > 1) args.push_back(argv[1]);
  const int code = session.run(args, [&](Driver& driver) {
    say(driver.waitUntilShown() ? "shown" : "not shown");
    std::string line;
    while (std::getline(std::cin, line)) {
      std::istringstream words(line);
      std::string command;
      words >> command;
      if (command == "add") {
        for (USHORT id : {IDC_START_X, IDC_START_Y, IDC_START_Z, IDC_END_X, IDC_END_Y, IDC_END_Z}) {
          LONG value = 0;
          words >> value;
          WinSendDlgItemMsg(driver.dialog(), id, SPBM_SETCURRENTVALUE, MPFROMLONG(value), nullptr);
        }
        driver.click(IDC_ADD);
        say("done");
      } else if (command == "delete") {
        LONG index = 0;
        words >> index;
        driver.selectItem(index);
        driver.click(IDC_DELETE);
        say("done");
      } else if (command == "undo" || command == "redo") {
        driver.command(command == "undo" ? IDM_UNDO : IDM_REDO);
        say("done");
      } else if (command == "screen") {
        std::string path;
        words >> path;
        bool written = false;
        driver.gui([&] {
          int error = 0;
          written = writeList(editorState->dialogWindow, path.c_str(), editorState, &error);
        });
        say(written ? "screen" : "screen not written");
      } else if (command == "wait-kept") {
        std::string path;
        words >> path;
        const std::string wanted = contents(path);
        // Within the test's patience for one answer (tests/support/deadline.h).
        const auto deadline = std::chrono::steady_clock::now() + kRecoveryInterval + std::chrono::seconds(6);
        bool kept = false;
        while (!(kept = keptCopy() == wanted) && std::chrono::steady_clock::now() < deadline)
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        say(kept ? "kept" : "not kept");
      } else if (command == "title") {
        say(driver.title());
      } else if (command == "count") {
        say(std::to_string(driver.itemCount()));
      } else if (command == "boxes") {
        std::size_t boxes = 0;
        driver.gui([&] { boxes = session.desktop.messageBoxes.size(); });
        say(std::to_string(boxes));
      } else if (command == "quit") {
        break;
      } else {
        say("unknown command: " + command);
      }
    }
    driver.quit();
  });
  say("ended");
  return code;
}
