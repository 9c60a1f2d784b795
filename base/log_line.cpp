/*
 * Turns one event into a single log line, as a JSON object or as key=value text, and masks
 * passwords in addresses before they are logged. FormatLogLine puts time, level and event ahead of
 * the caller's fields, which keep their order, and writes each value according to the type its
 * variant holds. In the text form only string values and the event name are quoted when needed;
 * keys are written as they come, so a key must be a plain word.
 */
#include "base/log_line.h"

#include <charconv>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace base {
namespace {

// A value as logfmt writes it: bare when it is plain, quoted and escaped otherwise, so that a
// player's room name can never start a line or a field of its own.
void AppendText(std::string& out, std::string_view text) {
  // An empty value is not plain, so it is written as a pair of quotes. Bytes are read as unsigned
  // so that UTF-8 bytes from 0x80 up are not taken for control characters.
  bool plain = !text.empty();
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
        if (c < ' ' || c == 0x7f) {
          // Byte 0x1b becomes the four characters \x1b, which fit here with the terminator.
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
  // to_chars gives the shortest text that reads back as the same double, whatever the locale: 0.1
  // stays 0.1.
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  return ec == std::errc() ? std::string(text, end) : "0";
}

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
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
    nlohmann::ordered_json line;
    if (!timestamp.empty()) line["ts"] = timestamp;
    line["level"] = LogLevelName(level);
    line["event"] = event;
    // The line's message, where log collectors look for one: the event's name, the search key.
    line["msg"] = event;
    for (const LogField& f : fields) std::visit([&](const auto& v) { line[f.key] = v; }, f.value);
    // With the replace handler, invalid UTF-8 in a value becomes the replacement character; the
    // default handler would throw.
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
    out += f.key;
    out += '=';
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::string>) {
            AppendText(out, v);
          } else if constexpr (std::is_same_v<T, bool>) {
            // In std::to_string a bool would come out as 1 or 0.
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
  // The last @ ends the user part and the first colon in it starts the password: for bob:pw@db
  // they are at 6 and 3, so the two characters from 4 are replaced and bob:***@db remains.
  size_t at = authority.rfind('@');
  if (at != std::string::npos) {
    size_t colon = authority.substr(0, at).find(':');
    if (colon != std::string::npos) out.replace(authorityStart + colon + 1, at - colon - 1, "***");
  }
  // A password may also come as a parameter (postgresql://db/x?password=...).
  for (size_t query = out.find('?'); query != std::string::npos;) {
    size_t key = out.find("password=", query);
    if (key == std::string::npos) break;
    size_t valueStart = key + 9;
    size_t valueEnd = out.find_first_of("&#", valueStart);
    out.replace(valueStart, (valueEnd == std::string::npos ? out.size() : valueEnd) - valueStart, "***");
    // The search goes on behind the three stars, so a second password parameter is masked too and
    // the loop moves forward.
    query = valueStart + 3;
  }
  return out;
}

}  // namespace base
