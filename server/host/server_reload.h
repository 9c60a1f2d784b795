// SIGHUP: the settings read again (the --config file and the same flags) and compared with those
// in force. What can change while the server runs is applied by the caller; the rest is named as
// needing a restart.
#pragma once

#include <string>
#include <vector>

#include "server/host/server_config.h"

namespace server {

struct ReloadPlan {
  std::vector<std::string> live;     // changed keys a running server takes
  std::vector<std::string> restart;  // changed keys that take effect only after a restart
};

// The keys whose values differ between the two, split into what a running server can take and
// what needs a restart. The TLS files count as changed whenever TLS is on: a renewed certificate
// keeps its file name.
ReloadPlan PlanReload(const ServerConfig& running, const ServerConfig& fresh);

// True for a key a running server takes on reload.
bool IsLiveSetting(const std::string& key);

}  // namespace server
