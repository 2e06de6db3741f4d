#include "model/reference_axes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

std::string installedAxesFile() {
  char program[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
  if (length <= 0) return "";
  const std::filesystem::path folder = std::filesystem::path(std::string(program, static_cast<std::size_t>(length))).parent_path();
  // BIN_TO_DATA is the data folder relative to the programs' folder, as the
  // install lays them out ("../share/praxolin").
  return (folder / BIN_TO_DATA / "praxolin.dat").lexically_normal().string();
}

std::string referenceAxesFile() {
  struct stat status;
  if (stat("praxolin.dat", &status) == 0) return "praxolin.dat";
  return installedAxesFile();
}
