/*
 * Builds one line per event and writes it to stderr or to a sink set by SetLogSink. LogEvent drops
 * silenced info events, picks a timestamp, has FormatLogLine build the text or JSON line, and
 * passes the result to Write. Formatting runs outside logMutex; the lock covers just the output
 * and the sink, so lines from several threads do not mix. The format and the quiet flag are
 * atomics, read without the lock. RedactUrl stands apart and touches none of this state.
 */
#include "server/store/server_log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include <nlohmann/json.hpp>

namespace server {
namespace {

std::mutex logMutex;
std::atomic<bool> quietInfo{false};
std::atomic<LogFormat> logFormat{LogFormat::Text};
std::function<void(LogLevel, std::string_view)> logSink;  // guarded by logMutex

// systemd sets JOURNAL_STREAM to the device and inode of the stream it reads; when stderr is that
// stream the journal stamps each line itself and reads its priority from a "<N>" prefix.
bool StderrIsJournal() {
  // A function-local static runs its initializer once, even with several threads arriving
  // together, so a later change of the environment or a redirected stderr is not noticed.
  static const bool journal = [] {
    const char* stream = std::getenv("JOURNAL_STREAM");
    struct stat st {};
    if (!stream || fstat(STDERR_FILENO, &st) != 0) return false;
    unsigned long long dev = 0, ino = 0;
    if (std::sscanf(stream, "%llu:%llu", &dev, &ino) != 2) return false;
    return dev == static_cast<unsigned long long>(st.st_dev) &&
           ino == static_cast<unsigned long long>(st.st_ino);
  }();
  return journal;
}

const char* JournalPrefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "<6>";
    case LogLevel::Warning:
      return "<4>";
    case LogLevel::Error:
      return "<3>";
  }
  // Reached just for a value outside the enum; with no default case above, a compiler can warn
  // when a new level is left out.
  return "";
}

std::string UtcNow() {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // Taken from the same `now` as the seconds, so the two parts belong to one instant:
  // 1700000000123 ms since the epoch gives 123.
  int ms = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  // gmtime_r fills a local struct; gmtime's shared buffer could be overwritten by another thread,
  // as no lock is held here.
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
  return text;
}

// A value as logfmt writes it: bare when it is plain, quoted and escaped otherwise, so that a
// player's room name can never start a line or a field of its own.
void AppendText(std::string& out, std::string_view text) {
  // Empty text counts as not plain and comes out as "", so the field still shows a value.
  bool plain = !text.empty();
  // Unsigned matters: as signed chars, UTF-8 bytes from 0x80 up would be negative, fall under ' '
  // and force quotes.
  for (unsigned char c : text)
    if (c <= ' ' || c == '"' || c == '=' || c == '\\' || c == 0x7f) plain = false;
  if (plain) {
    out += text;
    return;
  }
  out += '"';
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // Control characters without a short escape become hex, 0x1b giving \x1b: four characters
        // and a terminator, which fit in hex[8]. Spaces and '=' pass unchanged, since the quotes
        // already contain them.
        if (c < ' ' || c == 0x7f) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02x", c);
          out += hex;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

std::string NumberText(double v) {
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  // to_chars writes no terminator, so the string is built from the range up to `end`.
  return ec == std::errc() ? std::string(text, end) : "0";
}

// The sink runs while logMutex is held and the mutex is not recursive, so a sink must not log or
// call SetLogSink. It gets the line without journal prefix or newline.
void Write(LogLevel level, const std::string& line) {
  std::lock_guard lock(logMutex);
  if (logSink) {
    logSink(level, line);
    return;
  }
  const char* prefix = StderrIsJournal() ? JournalPrefix(level) : "";
  std::fprintf(stderr, "%s%s\n", prefix, line.c_str());
}

}  // namespace

// Goes straight to Write, so neither SetLogQuiet nor the chosen format affects it.
void LogPlainLine(LogLevel level, const std::string& line) {
  Write(level, line);
}

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

std::string FormatLogLine(LogFormat format, LogLevel level, std::string_view event,
                          std::initializer_list<LogField> fields, std::string_view timestamp) {
  if (format == LogFormat::Json) {
    // The ordered variant keeps insertion order, so ts, level and event lead each line; plain json
    // would sort the keys.
    nlohmann::ordered_json line;
    if (!timestamp.empty()) line["ts"] = timestamp;
    line["level"] = LogLevelName(level);
    line["event"] = event;
    for (const LogField& f : fields) std::visit([&](const auto& v) { line[f.key] = v; }, f.value);
    // Indent -1 keeps the object on one line. The replace handler swaps invalid UTF-8 for U+FFFD,
    // where the default would throw out of a log call.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  std::string out;
  if (!timestamp.empty()) out += "ts=" + std::string(timestamp) + " ";
  out += "level=";
  out += LogLevelName(level);
  out += " event=";
  AppendText(out, event);
  for (const LogField& f : fields) {
    out += ' ';
    // The key is written unescaped, unlike the value, so callers must pass names without spaces,
    // quotes or '='.
    out += f.key;
    out += '=';
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          // The branch is chosen at compile time for each variant type. Bool needs its own, as
          // to_string would print 1 for true.
          if constexpr (std::is_same_v<T, std::string>) {
            AppendText(out, v);
          } else if constexpr (std::is_same_v<T, bool>) {
            out += v ? "true" : "false";
          } else if constexpr (std::is_same_v<T, double>) {
            out += NumberText(v);
          } else {
            out += std::to_string(v);
          }
        },
        f.value);
  }
  return out;
}

void LogEvent(LogLevel level, std::string_view event, std::initializer_list<LogField> fields) {
  if (level == LogLevel::Info && quietInfo) return;
  // An empty stamp makes FormatLogLine leave out ts, so lines in the journal do not carry two
  // times.
  std::string stamp = StderrIsJournal() ? std::string() : UtcNow();
  Write(level, FormatLogLine(logFormat, level, event, fields, stamp));
}

void SetLogFormat(LogFormat format) {
  logFormat = format;
}

LogFormat CurrentLogFormat() {
  return logFormat;
}

// The match is exact and case-sensitive; on false, `out` keeps its former value.
bool ParseLogFormat(std::string_view text, LogFormat& out) {
  if (text == "text") {
    out = LogFormat::Text;
  } else if (text == "json") {
    out = LogFormat::Json;
  } else {
    return false;
  }
  return true;
}

std::string RedactUrl(std::string_view url) {
  std::string out(url);
  size_t scheme = out.find("://");
  if (scheme == std::string::npos) return out;
  size_t authorityStart = scheme + 3;
  size_t authorityEnd = out.find_first_of("/?#", authorityStart);
  std::string authority = out.substr(
      authorityStart, authorityEnd == std::string::npos ? std::string::npos : authorityEnd - authorityStart);
  // The last '@' ends the credentials, so a password holding an '@' is covered whole; the first
  // ':' below likewise leaves later colons to the password.
  size_t at = authority.rfind('@');
  if (at != std::string::npos) {
    size_t colon = authority.substr(0, at).find(':');
    if (colon != std::string::npos) out.replace(authorityStart + colon + 1, at - colon - 1, "***");
  }
  // A password may also come as a parameter (postgresql://db/x?password=...).
  for (size_t query = out.find('?'); query != std::string::npos;) {
    // A plain substring search, so a key that merely ends in password=, such as sslpassword=, is
    // masked too.
    size_t key = out.find("password=", query);
    if (key == std::string::npos) break;
    size_t valueStart = key + 9;
    size_t valueEnd = out.find_first_of("&#", valueStart);
    out.replace(valueStart, (valueEnd == std::string::npos ? out.size() : valueEnd) - valueStart, "***");
    // Skips the three asterisks just written, so each round moves forward and a repeated parameter
    // is masked as well.
    query = valueStart + 3;
  }
  return out;
}

void LogInfo(std::string_view text) {
  LogEvent(LogLevel::Info, "message", {{"text", text}});
}

void LogError(std::string_view text) {
  LogEvent(LogLevel::Error, "message", {{"text", text}});
}

// Affects Info lines sent through LogEvent, LogInfo included; warnings and errors still go out.
void SetLogQuiet(bool quiet) {
  quietInfo = quiet;
}

void SetLogSink(std::function<void(LogLevel, std::string_view)> sink) {
  // Waits for a line being written, so once this returns the former sink is not called again.
  std::lock_guard lock(logMutex);
  logSink = std::move(sink);
}

}  // namespace server
