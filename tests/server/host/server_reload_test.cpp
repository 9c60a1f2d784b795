// What a reload may take while games run, and what it names as needing a restart.
#include <gtest/gtest.h>

#include <algorithm>

#include "server/host/server_reload.h"

namespace server {
namespace {

ServerConfig Loaded(const std::string& text) {
  ServerConfig config;
  std::string error;
  EXPECT_TRUE(LoadServerConfigText("server.conf", text, {}, config, error)) << error;
  return config;
}

TEST(ServerReload, ChangedKeysAreSplitIntoLiveAndRestart) {
  struct Case {
    const char* before;
    const char* after;
    std::vector<std::string> live;
    std::vector<std::string> restart;
  };
  const Case cases[] = {
      {"", "", {}, {}},
      {"rooms-rate = 200\n", "rooms-rate = 50\n", {"rooms-rate"}, {}},
      {"", "log-format = json\nrooms-max-players = 5\n", {"log-format", "rooms-max-players"}, {}},
      {"", "rooms-port = 6000\ntitle-id = OTHER\n", {}, {"rooms-port", "title-id"}},
      {"", "drain-timeout-s = 30\nhttp-port = 9090\n", {"drain-timeout-s"}, {"http-port"}},
      // A certificate renewed in place keeps its name: with TLS on, both files are read again.
      {"tls-cert = c.pem\ntls-key = k.pem\n",
       "tls-cert = c.pem\ntls-key = k.pem\n",
       {"tls-cert", "tls-key"},
       {}},
      // TLS switched on or off takes a new listener.
      {"", "tls-cert = c.pem\ntls-key = k.pem\n", {}, {"tls-cert", "tls-key"}},
      {"tls-cert = c.pem\ntls-key = k.pem\n", "", {}, {"tls-cert", "tls-key"}},
  };
  for (const Case& c : cases) {
    ReloadPlan plan = PlanReload(Loaded(c.before), Loaded(c.after));
    std::sort(plan.live.begin(), plan.live.end());
    std::sort(plan.restart.begin(), plan.restart.end());
    EXPECT_EQ(plan.live, c.live) << c.before << " -> " << c.after;
    EXPECT_EQ(plan.restart, c.restart) << c.before << " -> " << c.after;
  }
}

}  // namespace
}  // namespace server
