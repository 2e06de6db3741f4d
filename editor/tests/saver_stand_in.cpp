// Stands in for praxolin-saver beside the preview tests. It writes what it
// was handed into the folder $STAND_IN_REPORT: "copy.lnz", the bytes of
// the file it was given, "mode", that file's permissions in octal, "fds",
// the descriptors it has open, and last "args", its arguments one a line.
// Then it runs until that folder holds "finish" (or 60 seconds passed), as
// a saver runs until it is closed, and writes "ended" as it ends.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  const char* report = std::getenv("STAND_IN_REPORT");
  if (!report) {
    std::fprintf(stderr, "praxolin-saver stand-in: STAND_IN_REPORT is not set\n");
    return 3;
  }
  const std::string folder = report;
  // Listed before anything of its own is opened.
  std::string fds;
  if (DIR* open = opendir("/proc/self/fd")) {
    while (dirent* entry = readdir(open))
      if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != dirfd(open)) fds += entry->d_name + std::string("\n");
    closedir(open);
  }
  std::ofstream(folder + "/fds") << fds;
  struct stat info {};
  if (argc == 3 && stat(argv[2], &info) == 0) {
    std::ofstream(folder + "/mode") << std::oct << (info.st_mode & 07777) << '\n';
    std::filesystem::copy_file(argv[2], folder + "/copy.lnz");
  }
  {
    std::ofstream args(folder + "/args.part");
    for (int i = 1; i < argc; ++i) args << argv[i] << '\n';
  }
  std::filesystem::rename(folder + "/args.part", folder + "/args");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(folder + "/finish") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ofstream(folder + "/ended");
  return 0;
}
