#include <cstdio>
#include <cstdlib>
#include <exception>
#include <initializer_list>
#include <new>

#include "editor/command_line.h"
#include "editor/editor_state.h"

namespace {

bool hasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

constexpr const char* kUsage =
    "Usage: praxolin [OPTION]... [--] [FILE.lnz]\n"
    "Wireframe Object Editor: build 3-D wireframe objects line by line.\n"
    "\n"
    "Opens FILE.lnz when it is given; a name that does not exist yet is created\n"
    "by the first Save. An argument that starts with '-' is an option; put '--'\n"
    "before a file name that starts with '-'.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "The editor needs a display; without one, run it in a virtual X server:\n"
    "  xvfb-run -a praxolin [FILE.lnz]\n";

constexpr const char* kVersion =
    "praxolin (PRAXOLIN) " PRAXOLIN_VERSION "\n"
    "Copyright (C) 2026 The PRAXOLIN authors.\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

}  // namespace

int main(int argc, char** argv) {
  // Answered before anything else, so that they work where no window can be
  // opened, and so that no option is ever taken for the file to edit.
  const CommandLine command = readCommandLine(argc, argv);
  switch (command.request) {
    case CommandLine::Request::Help:
      std::fputs(kUsage, stdout);
      return std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
    case CommandLine::Request::Version:
      std::fputs(kVersion, stdout);
      return std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
    case CommandLine::Request::Misuse:
      std::fprintf(stderr, "praxolin: %s. Try 'praxolin --help' for more information.\n", command.problem.c_str());
      return 2;
    case CommandLine::Request::Edit:
      break;
  }
  // Without a display the toolkit would abort with a core dump and advice to
  // reinstall; say what is missing and how to run the editor anyway.
  if (!hasDisplay()) {
    std::fputs("praxolin: no display to open the window on (DISPLAY is not set); "
               "run it in a virtual X server: xvfb-run -a praxolin [file.lnz]\n",
               stderr);
    return EXIT_FAILURE;
  }
  // The editor cannot go on with a line or an object missing, so running
  // out of memory ends it, with a message instead of an abort's core dump.
  try {
    return runEditor(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("praxolin: out of memory\n", stderr);
    return EXIT_FAILURE;
  }
}
