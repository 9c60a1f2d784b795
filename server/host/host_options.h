// The server app's own flags, beside the room and HTTP services' ones: the log's format and how
// a stop and a stalled room loop are bounded.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "server/log/server_log.h"

namespace server {

struct HostOptions {
  base::LogFormat logFormat = base::LogFormat::Text;
  // SIGTERM to exit: past this the process ends at once, whatever is left undone.
  std::chrono::milliseconds stopTimeout{10000};
  // /healthz answers 503 when a room loop has not finished a pass for this long.
  std::chrono::milliseconds roomsStall{2000};
  // After SIGTERM, games in rooms may go on this long before the players are told to go (0: they
  // are told at once). The stop bound (stopTimeout) counts from the end of this.
  std::chrono::seconds drainTimeout{0};
};

// Takes the flags it knows out of args. False, with a message naming the flag, on a bad value.
bool ParseHostFlags(std::vector<std::string>& args, HostOptions& options, std::string& error);
std::vector<std::pair<std::string, std::string>> HostSettings(const HostOptions& options);
std::string HostFlagsHelp();

}  // namespace server
