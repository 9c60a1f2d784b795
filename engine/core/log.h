// The engine's log: debug, info, warning and error lines. Every line reaches the tests' captures and the
// log file (when one is open); the terminal (stderr) gets the lines at or above its print level,
// and with repeat folding on it prints each warning and error once, counting the repeats and
// summing them up when the log is flushed (at exit), so a line logged every frame is one line.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/log_line.h"

namespace engine {

using LogLevel = base::LogLevel;  // one set of levels for the game's and the server's lines
using base::LogLevelName;         // "debug", "info", "warning", "error"

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  // The inner workings a developer follows (which screen shows, say): printed with --verbose only.
  static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text);

  // Lines below this level are not printed (they are still captured and filed). Default: Info.
  static void SetPrintLevel(LogLevel level);
  static void SetPrinting(bool on);
  // Each distinct line is printed the first time only; FlushRepeats says how often it came again.
  // Default: off (every line printed).
  static void SetFoldRepeats(bool on);
  // Prints one line for every folded line that came again, with its count, and starts counting
  // anew. The game calls it as it exits.
  static void FlushRepeats();

  // Also writes every line, with the time of day, to `path` (the file is started afresh; the one
  // from the last run is kept beside it as <name>.previous.log). False, with the reason, when the
  // file cannot be made.
  static bool OpenFile(const std::string& path, std::string& error);
  static void CloseFile();
  static std::string FilePath();  // "" when no file is open
};

// Decides which lines the terminal shows when repeats are folded: the first of each distinct
// (level, text), then only a count. Plain data, so tests can drive it line by line.
class RepeatFolder {
 public:
  // Lines told apart; beyond this many distinct ones, new lines are printed every time.
  static constexpr size_t kMaxDistinct = 2000;

  bool ShouldPrint(LogLevel level, std::string_view text);
  // One summary per line that came again since the last call, in the order they were first
  // seen: "skipped prop instantiation (12 more times)". The counts start again from zero.
  std::vector<LogLine> TakeRepeats();

 private:
  struct Seen {
    size_t order;
    int repeats = 0;
  };
  std::unordered_map<std::string, Seen> seen_;  // level name + '\n' + text
};

// Writes log lines to a file; a line the same as the one before is not written again but
// counted, and the count goes out before the next different line or at close.
class LogFile {
 public:
  LogFile() = default;
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  bool Open(const std::string& path, std::string& error);
  void Close();
  bool isOpen() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }
  void Write(LogLevel level, std::string_view text, std::string_view timeOfDay);

 private:
  void WriteRepeats();
  std::FILE* file_ = nullptr;
  std::string path_;
  std::string last_;  // level name + '\n' + text of the last line written
  int repeats_ = 0;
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
