// /dev/shm may be full: it is writable by every user and has no quota per
// user. Then the user's programs must still run, without what they share
// across processes: the hook library loads and says through initLockupHook
// that it cannot do its work, a hook meant for every program is refused to
// its setter, and the editor starts as ever.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/peer_process.h"
#include "tests/support/private_dev_shm.h"

namespace {

// This environment without whatever would move the state files out of
// /dev/shm, with the offscreen desktop and `libraryPath` to find modules in.
std::vector<std::string> environment(const std::string& libraryPath) {
  std::vector<std::string> env;
  for (const std::string& e : currentEnvironment()) {
    bool dropped = false;
    for (const char* name : {"XDG_RUNTIME_DIR=", "TUVIX_AREA_NAME=", "PRAXOLIN_HOOK_REGISTRY=", "LD_LIBRARY_PATH=",
                             "QT_QPA_PLATFORM="})
      dropped = dropped || e.rfind(name, 0) == 0;
    if (!dropped) env.push_back(e);
  }
  env.push_back("QT_QPA_PLATFORM=offscreen");
  env.push_back("LD_LIBRARY_PATH=" + libraryPath);
  return env;
}

// What one step gave, when it is not what was expected.
std::string expect(const std::string& what, const std::string& got, const std::string& wanted) {
  return got == wanted ? "" : what + ": \"" + got + "\" instead of \"" + wanted + "\"; ";
}

TEST(FullDevShm, LibraryHookAndEditorRunWithoutSharedState) {
  PrivateDevShmRun run = runWithPrivateDevShm(256 * 1024, []() -> std::string {
    std::string problems = fillDevShm();
    if (!problems.empty()) return problems;
    {
      PeerProcess saver(TUVIX_SAVER_PEER_PATH, {}, environment(PROBE_MODULE_DIR));
      problems += expect("loading TUVIX", saver.line(), "ready");
      saver.send("init");
      problems += expect("initLockupHook", saver.line(), "FALSE");
      saver.send("uses");
      problems += expect("module uses after the failed init", saver.line(), "uses=1");
      problems += expect("the screen saver's exit status", std::to_string(saver.finish()), "0");
    }
    {
      PeerProcess setter(HOOK_PEER_PATH, {"HOOKPROBE", "probeInputHook", "release"}, environment(PROBE_MODULE_DIR));
      problems += expect("WinSetHook of a hook for every program", setter.line(), "failed");
      problems += expect("the hook setter's exit status", std::to_string(setter.finish()), "0");
    }
    {
      PeerProcess editor(EDITOR_START_PROBE_PATH, {}, environment(PROBE_MODULE_DIR));
      problems += expect("the editor's start-up", editor.line(), "shown");
      problems += expect("the editor's exit status", std::to_string(editor.finish()), "0");
    }
    return problems;
  });
  if (!run.ran) GTEST_SKIP() << "needs a mount namespace of its own (root, and unshare allowed): " << run.failure;
  EXPECT_EQ(run.failure, "");
}

}  // namespace
