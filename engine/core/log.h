// The engine's log: info, warning and error lines, written to stderr and capturable by tests.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text);

  // Lines below this level are not printed (they are still captured). Default: Info.
  static void SetPrintLevel(LogLevel level);
  static void SetPrinting(bool on);
};

// Records every log line while it lives; tests assert on them. Safe across threads.
class LogCapture {
 public:
  explicit LogCapture(bool silence = true);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> Lines() const;
  bool Contains(std::string_view text, LogLevel level) const;  // exact line at that level
  bool ContainsSubstring(std::string_view text) const;
  int Count(std::string_view text) const;
  void Clear();

 private:
  friend class Log;
  void Add(LogLevel level, std::string_view text);
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
  bool silence_;
  bool wasPrinting_;
};

}  // namespace engine
