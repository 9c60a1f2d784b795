// One line of a log event, as text (logfmt) or as a JSON object: a level, a stable event name that
// a host can search for, then the event's fields:
//   level=info event=room_created room="Blue Fox" region=eu peer=7
// Where the line goes is the writer's business (the server's log is server/log/).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace base {

enum class LogLevel { Debug, Info, Warning, Error };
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

// The line for one event, without a newline. `timestamp` empty leaves the time out.
std::string FormatLogLine(LogFormat format, LogLevel level, std::string_view event,
                          std::initializer_list<LogField> fields, std::string_view timestamp = {});

const char* LogLevelName(LogLevel level);
bool ParseLogFormat(std::string_view text, LogFormat& out);  // "text" or "json"

// A database or service address with any password in it replaced by "***", for logs and listings.
std::string RedactUrl(std::string_view url);

}  // namespace base
