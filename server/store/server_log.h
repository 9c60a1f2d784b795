// The backend's log: lines to stderr, one at a time across threads. Internals go here and never
// into an answer to a client.
#pragma once

#include <functional>
#include <string_view>

namespace server {

void LogInfo(std::string_view text);
void LogError(std::string_view text);
void SetLogQuiet(bool quiet);  // tests and benchmarks silence info lines
// Sends every line to `sink` instead of stderr (a program that embeds the server and keeps a log
// of its own); an empty sink goes back to stderr. The sink may be called from any thread.
void SetLogSink(std::function<void(bool isError, std::string_view text)> sink);

}  // namespace server
