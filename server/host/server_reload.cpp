#include "server/host/server_reload.h"

#include <algorithm>
#include <array>
#include <map>

namespace server {
namespace {

// The log's format, the HTTP connection caps, the certificate, the room service's per-client rate
// and largest room, and the stop's own bounds (read when the stop comes).
constexpr std::array kLiveSettings = {"log-format",
                                      "http-max-connections",
                                      "http-max-connections-per-address",
                                      "tls-cert",
                                      "tls-key",
                                      "rooms-rate",
                                      "rooms-burst",
                                      "rooms-max-players",
                                      "drain-timeout-s",
                                      "stop-timeout-ms"};

std::map<std::string, std::string> Values(const ServerConfig& config) {
  std::map<std::string, std::string> values;
  for (const SettingInForce& s : config.inForce) values[s.key] = s.value;
  return values;
}

}  // namespace

bool IsLiveSetting(const std::string& key) {
  return std::find(kLiveSettings.begin(), kLiveSettings.end(), key) != kLiveSettings.end();
}

ReloadPlan PlanReload(const ServerConfig& running, const ServerConfig& fresh) {
  ReloadPlan plan;
  auto before = Values(running);
  auto after = Values(fresh);
  const bool tlsOn = !running.settings.http.tlsCertFile.empty();
  for (const auto& [key, value] : after) {
    auto it = before.find(key);
    bool changed = it == before.end() || it->second != value;
    bool tlsFile = key == "tls-cert" || key == "tls-key";
    // TLS switched on or off needs a new listener; a certificate renewed in place is read again.
    if (tlsFile && tlsOn != !fresh.settings.http.tlsCertFile.empty()) {
      plan.restart.push_back(key);
      continue;
    }
    if (tlsFile && tlsOn) {
      plan.live.push_back(key);
      continue;
    }
    if (!changed) continue;
    (IsLiveSetting(key) ? plan.live : plan.restart).push_back(key);
  }
  return plan;
}

}  // namespace server
