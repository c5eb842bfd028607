/*
 * Turns log levels to and from names, and records log lines. Write stamps a line with the current
 * frame, echoes it if its level is high enough, hands it to the sinks and keeps it in a bounded
 * history, which Contains and Count search afterwards.
 */
#include "engine/runtime/Log.h"

#include <cstdio>

namespace eng {

// The match is exact and lower case; an unknown name returns false and leaves `out` untouched.
bool ParseLogLevel(std::string_view name, LogLevel& out) {
  static constexpr std::pair<std::string_view, LogLevel> kNames[] = {
      {"debug", LogLevel::Debug}, {"info", LogLevel::Info},   {"warning", LogLevel::Warning},
      {"error", LogLevel::Error}, {"off", LogLevel::Off},
  };
  for (auto& [n, level] : kNames) {
    if (n == name) {
      out = level;
      return true;
    }
  }
  return false;
}

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    default: return "off";
  }
}

void Log::Write(LogLevel level, std::string_view text) {
  LogLine line{level, std::string(text), frameSource_ ? frameSource_() : 0};
  if (level >= echoLevel_ && echoLevel_ != LogLevel::Off) {
    std::fprintf(stderr, "%s[%s] %s\n", prefix_.c_str(), LogLevelName(level), line.text.c_str());
  }
  // Sinks come before the push, because the move there takes the text out of `line`.
  for (auto& sink : sinks_) sink(line);
  lines_.push_back(std::move(line));
  if (lines_.size() > kMaxKept) lines_.pop_front();
}

bool Log::Contains(std::string_view needle, LogLevel minLevel) const {
  for (auto& l : lines_) {
    if (l.level >= minLevel && l.text.find(needle) != std::string::npos) return true;
  }
  return false;
}

int Log::Count(std::string_view needle) const {
  int n = 0;
  for (auto& l : lines_) n += l.text.find(needle) != std::string::npos;
  return n;
}

}  // namespace eng
