// What another service of the same process shows through the HTTP side: its Prometheus families
// on /metrics, its health on /healthz and its rows on the status page. The server app hands the
// room service's probe to HttpServerOptions::probe; the game's embedded server has none.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace server {

struct ServiceHealth {
  bool healthy = true;
  std::string reason;  // why not, in a few words
};

class ServiceProbe {
 public:
  virtual ~ServiceProbe() = default;
  virtual std::string MetricsText() const = 0;  // whole families, HELP and TYPE lines included
  virtual ServiceHealth Health() const = 0;
  virtual std::vector<std::pair<std::string, std::string>> StatusRows() const = 0;  // label, value
};

}  // namespace server
