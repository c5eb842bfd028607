#pragma once
// The device's log. Lines carry a level and are kept (a bounded history) so tests can assert on them;
// lines at or above the echo level also go to standard error.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

struct LogLine {
  LogLevel level;
  std::string text;
  int64_t frame;
};

bool ParseLogLevel(std::string_view name, LogLevel& out);
const char* LogLevelName(LogLevel level);

class Log {
 public:
  void Write(LogLevel level, std::string_view text);
  void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
  void Info(std::string_view text) { Write(LogLevel::Info, text); }
  void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  void Error(std::string_view text) { Write(LogLevel::Error, text); }

  void SetEchoLevel(LogLevel level) { echoLevel_ = level; }
  void SetPrefix(std::string prefix) { prefix_ = std::move(prefix); }
  void SetFrameSource(std::function<int64_t()> source) { frameSource_ = std::move(source); }
  void AddSink(std::function<void(const LogLine&)> sink) { sinks_.push_back(std::move(sink)); }

  const std::deque<LogLine>& Lines() const { return lines_; }
  // True when some kept line contains `needle` (at `minLevel` or above).
  bool Contains(std::string_view needle, LogLevel minLevel = LogLevel::Debug) const;
  int Count(std::string_view needle) const;
  void Clear() { lines_.clear(); }

 private:
  static constexpr size_t kMaxKept = 20000;
  std::deque<LogLine> lines_;
  std::vector<std::function<void(const LogLine&)>> sinks_;
  std::function<int64_t()> frameSource_;
  std::string prefix_;
  LogLevel echoLevel_ = LogLevel::Warning;
};

}  // namespace eng
