/*
 * Turns the comma-separated environment setting into a bit mask, once per process, and writes
 * trace lines to standard error. One table ties each topic bit to its word and serves both the
 * parsing and the line prefix. traceLine does not test the mask itself, so callers check
 * traceTopics first, as PLATFORM_TRACE does.
 */
#include "services/debug_trace.h"

#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace pmwin {
namespace {

struct TopicName {
  TraceTopic topic;
  const char* name;
};

constexpr TopicName kTopics[] = {
    {kTraceMessages, "messages"}, {kTraceWindows, "windows"},   {kTraceDialogs, "dialogs"},
    {kTraceHooks, "hooks"},       {kTraceProfiles, "profiles"}, {kTraceModules, "modules"},
};

// Words must match exactly, spaces included: "hooks, windows" sets only the hooks bit. Unknown or
// empty words add nothing, and a null setting gives 0.
unsigned parseTopics(const char* setting) {
  unsigned topics = 0;
  std::string_view rest = setting ? setting : "";
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string_view word = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (word == "all") topics = ~0u;
    for (const TopicName& known : kTopics)
      if (word == known.name) topics |= known.topic;
  }
  return topics;
}

const char* nameOf(TraceTopic topic) {
  for (const TopicName& known : kTopics)
    if (known.topic == topic) return known.name;
  return "?";
}

}  // namespace

unsigned traceTopics() {
  static const unsigned topics = parseTopics(std::getenv("PRAXOLIN_TRACE"));
  return topics;
}

void traceLine(TraceTopic topic, const char* format, ...) {
  char line[512];
  int length = std::snprintf(line, sizeof line, "praxolin trace: %s: ", nameOf(topic));
  va_list args;
  va_start(args, format);
  const int text = std::vsnprintf(line + length, sizeof line - static_cast<std::size_t>(length), format, args);
  va_end(args);
  // vsnprintf returns the length before truncation, so the total is capped at 510; the newline
  // then still fits at index 510.
  if (text > 0) length = std::min<int>(length + text, static_cast<int>(sizeof line) - 2);
  line[length++] = '\n';
  // Nothing to be done when standard error is gone; the trace is a courtesy.
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, static_cast<std::size_t>(length));
}

}  // namespace pmwin
