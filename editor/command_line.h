// What the editor's command line asks for, read as GNU programs read theirs:
// an argument that starts with "-" is an option, never a file name; "--"
// ends the options, so that a file named "-x.lnz" is opened with
// `praxolin -- -x.lnz`; options may come before or after the file.
#pragma once

#include <string>

struct CommandLine {
  enum class Request { Edit, Help, Version, Misuse };
  Request request = Request::Edit;
  // Edit: the object file named, or nullptr when none is.
  const char* file = nullptr;
  // Misuse: what is wrong, for one line on standard error.
  std::string problem;
};

CommandLine readCommandLine(int argc, char** argv);
