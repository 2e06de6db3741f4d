// The debug trace: PRAXOLIN_TRACE switches topics on, and a refused call
// then says what it refused on standard error; with the trace off, or on for
// other topics, nothing is written.
#include <gtest/gtest.h>

#include <ostream>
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
const std::string kOpenLine =
    "praxolin trace: profiles: PrfOpenProfile(\"/\"): not a file this process can read and write";
// The application and the key are named; the value written never is.
const std::string kWriteLine = "praxolin trace: profiles: PrfWriteProfileData(0x77, \"app\", \"key\"): no such profile";

void PrintTo(const TraceCase& row, std::ostream* out) { *out << row.name; }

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

// Each row: what PRAXOLIN_TRACE says, and the trace lines the peer's refused
// calls then write, in the order it makes them.
INSTANTIATE_TEST_SUITE_P(
    Topics, DebugTrace,
    ::testing::Values(TraceCase{"Unset", nullptr, {}},
                      TraceCase{"Empty", "", {}},
                      TraceCase{"OtherTopics", "hooks,windows", {}},
                      TraceCase{"UnknownWord", "everything", {}},
                      TraceCase{"Dialogs", "dialogs", {kDialogLine}},
                      TraceCase{"Messages", "messages", {kPostLine}},
                      TraceCase{"Profiles", "profiles", {kOpenLine, kWriteLine}},
                      TraceCase{"Both", "messages,dialogs", {kDialogLine, kPostLine}},
                      TraceCase{"All", "all", {kDialogLine, kPostLine, kOpenLine, kWriteLine}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
