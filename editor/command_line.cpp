/*
 * Sorts the arguments in one pass: the first help, version or unknown option settles the request
 * at once, while surplus operands are judged only after the loop.
 */
#include "editor/command_line.h"

#include <cstring>

CommandLine readCommandLine(int argc, char** argv) {
  CommandLine command;
  const char* extra = nullptr;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    // A lone "-" also lands here and ends as Misuse; an empty argument counts as an operand.
    if (!optionsEnded && argument[0] == '-') {
      if (std::strcmp(argument, "--") == 0) {
        optionsEnded = true;
      } else if (std::strcmp(argument, "--help") == 0) {
        return {CommandLine::Request::Help, nullptr, {}};
      } else if (std::strcmp(argument, "--version") == 0) {
        return {CommandLine::Request::Version, nullptr, {}};
      } else {
        return {CommandLine::Request::Misuse, nullptr, "unrecognized option '" + std::string(argument) + "'"};
      }
    } else if (!command.file) {
      // This points into argv without copying, so those strings must outlive the returned record.
      command.file = argument;
    } else if (!extra) {
      extra = argument;
    }
  }
  // As getopt does, every option is seen before the operands are counted, so
  // `praxolin a b --help` still helps.
  if (extra) return {CommandLine::Request::Misuse, nullptr, "extra operand '" + std::string(extra) + "'"};
  return command;
}
