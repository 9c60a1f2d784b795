// The backend's log: one line per event on stderr, one at a time across threads. Each line has a
// level and a stable event name that a host can search for, then the event's fields:
//   level=info event=room_created room="Blue Fox" region=eu peer=7
// or, with SetLogFormat(LogFormat::Json), the same as one JSON object per line. Internals go here
// and never into an answer to a client; passwords, tokens and player IDs go nowhere.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace server {

enum class LogLevel { Info, Warning, Error };
enum class LogFormat { Text, Json };

// One field of an event. Text is copied, so a field may be built from a temporary.
struct LogField {
  using Value = std::variant<std::string, int64_t, uint64_t, double, bool>;

  template <class T>
  LogField(std::string_view k, const T& v) : key(k), value(ToValue(v)) {}

  std::string key;
  Value value;

 private:
  template <class T>
  static Value ToValue(const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
      return v;
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
      return static_cast<int64_t>(v);
    } else if constexpr (std::is_integral_v<T>) {
      return static_cast<uint64_t>(v);
    } else if constexpr (std::is_floating_point_v<T>) {
      return static_cast<double>(v);
    } else {
      return std::string(std::string_view(v));
    }
  }
};

// Writes one event with the process's format (and, under systemd, the journal's priority prefix).
void LogEvent(LogLevel level, std::string_view event, std::initializer_list<LogField> fields = {});

// The line for one event, without a newline. `timestamp` empty leaves the time out.
std::string FormatLogLine(LogFormat format, LogLevel level, std::string_view event,
                          std::initializer_list<LogField> fields, std::string_view timestamp = {});

void SetLogFormat(LogFormat format);
// One line as it stands (no event fields) at `level`: the journal reads its priority.
void LogPlainLine(LogLevel level, const std::string& line);
LogFormat CurrentLogFormat();
bool ParseLogFormat(std::string_view text, LogFormat& out);  // "text" or "json"
const char* LogLevelName(LogLevel level);

// A database or service address with any password in it replaced by "***", for logs and listings.
std::string RedactUrl(std::string_view url);

// Older free-text lines, as event "message"; new code names its events with LogEvent.
void LogInfo(std::string_view text);
void LogError(std::string_view text);
void SetLogQuiet(bool quiet);  // tests and benchmarks silence info lines

// Tests capture lines instead of stderr (an empty function restores stderr).
void SetLogSink(std::function<void(LogLevel, std::string_view line)> sink);

}  // namespace server
