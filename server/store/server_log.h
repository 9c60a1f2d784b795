// The backend's log: lines to stderr, one at a time across threads. Internals go here and never
// into an answer to a client.
#pragma once

#include <string_view>

namespace server {

void LogInfo(std::string_view text);
void LogError(std::string_view text);
void SetLogQuiet(bool quiet);  // tests and benchmarks silence info lines

}  // namespace server
