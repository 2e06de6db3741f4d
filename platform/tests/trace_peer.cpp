// A process for the debug-trace tests: it makes calls that the layer
// refuses (a dialog without a template, a post to a window that does not
// exist, a folder opened as a profile, a value written to a profile that is
// not open), then writes "done". Its standard error goes to its standard
// output, where the test reads the trace.
#include <unistd.h>

#include <cstdio>

#include "platform/pmwin.h"
#include "platform/profile.h"

int main() {
  dup2(STDOUT_FILENO, STDERR_FILENO);
  const HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  WinLoadDlg(HWND_DESKTOP, NULLHANDLE, nullptr, NULLHANDLE, 4242, nullptr);
  WinPostMsg(0xdead, WM_USER, nullptr, nullptr);
  PrfOpenProfile(hab, "/");
  PrfWriteProfileData(0x77, "app", "key", "secret-value", 12);
  std::printf("done\n");
  std::fflush(stdout);
  return 0;
}
