/*
 * Picks the per-user settings folder from the environment without creating it; the result is empty
 * when neither variable holds an absolute path.
 */
#include "platform/profile.h"

#include <cstdlib>

std::string configFolder() {
  if (const char* config = getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
    return std::string(config) + "/praxolin";
  if (const char* home = getenv("HOME"); home != nullptr && home[0] == '/') return std::string(home) + "/.config/praxolin";
  return {};
}
