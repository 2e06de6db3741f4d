// The debug trace: PRAXOLIN_TRACE switches topics on, and a refused call
// then says what it refused on standard error; with the trace off, or on for
// other topics, nothing is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/peer_process.h"

namespace {

struct TraceCase {
  const char* name;
  const char* topics;  // PRAXOLIN_TRACE, or null to leave it unset
  std::vector<std::string> lines;
};

const std::string kDialogLine = "praxolin trace: dialogs: WinLoadDlg: no dialog template 4242 in module 0";
const std::string kPostLine = "praxolin trace: messages: WinPostMsg(0xdead, 0x1000): no such window";

class DebugTrace : public ::testing::TestWithParam<TraceCase> {};

// The trace lines the peer writes before "done"; whatever else a library
// says on standard error (Qt's notes about the environment) is left out.
std::vector<std::string> traceOfPeer(const char* topics) {
  std::vector<std::string> environment;
  for (const std::string& variable : currentEnvironment())
    if (variable.rfind("PRAXOLIN_TRACE=", 0) != 0) environment.push_back(variable);
  if (topics) environment.push_back(std::string("PRAXOLIN_TRACE=") + topics);
  PeerProcess peer(TRACE_PEER_PATH, {}, environment);
  std::vector<std::string> lines;
  for (;;) {
    const std::string line = peer.line();
    if (line == "done") break;
    // The end of the output, or a peer that went quiet: the line says which.
    if (line.empty() || line.rfind("(no line from ", 0) == 0) {
      ADD_FAILURE() << "the peer did not write \"done\": " << line;
      break;
    }
    if (line.rfind("praxolin trace:", 0) == 0) lines.push_back(line);
  }
  EXPECT_EQ(peer.finish(), 0);
  return lines;
}

TEST_P(DebugTrace, WritesOneLinePerRefusedCallOfTheTopicsSwitchedOn) {
  EXPECT_EQ(traceOfPeer(GetParam().topics), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Topics, DebugTrace,
                         ::testing::Values(TraceCase{"Unset", nullptr, {}}, TraceCase{"Empty", "", {}},
                                           TraceCase{"OtherTopics", "hooks,profiles", {}},
                                           TraceCase{"UnknownWord", "everything", {}},
                                           TraceCase{"Dialogs", "dialogs", {kDialogLine}},
                                           TraceCase{"Messages", "messages", {kPostLine}},
                                           TraceCase{"Both", "messages,dialogs", {kDialogLine, kPostLine}},
                                           TraceCase{"All", "all", {kDialogLine, kPostLine}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
