// The backend's log: one line per event on stderr, one at a time across threads. Each line has a
// level and a stable event name that a host can search for, then the event's fields:
//   level=info event=room_created room="Blue Fox" region=eu peer=7
// (base/log_line.h) or, with SetLogFormat(LogFormat::Json), the same as one JSON object per line. Internals
// go here and never into an answer to a client; passwords, tokens and player IDs go nowhere.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/log_line.h"

namespace server {

// Writes one event with the process's format (and, under systemd, the journal's priority prefix).
void LogEvent(base::LogLevel level, std::string_view event,
              std::initializer_list<base::LogField> fields = {});

void SetLogFormat(base::LogFormat format);
// One line as it stands (no event fields) at `level`: the journal reads its priority.
void LogPlainLine(base::LogLevel level, const std::string& line);
base::LogFormat CurrentLogFormat();

// Older free-text lines, as event "message"; new code names its events with LogEvent.
void LogInfo(std::string_view text);
void LogError(std::string_view text);
void SetLogQuiet(bool quiet);  // tests and benchmarks silence info lines

// Tests capture lines instead of stderr (an empty function restores stderr).
void SetLogSink(std::function<void(base::LogLevel, std::string_view line)> sink);

}  // namespace server
