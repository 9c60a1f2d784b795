// The HTTP side shows another service's health, figures and status rows through its one hook.
#include <httplib.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "server/http/http_server.h"
#include "server/log/server_log.h"

namespace server {
namespace {

// Runs a real server on loopback with a probe whose figures are fixed, then reads them back over
// HTTP. The test keeps a shared pointer to the probe it put in the options, so changing the health
// field between requests changes what /healthz answers next. Metrics and the status page are
// fetched last, after one healthy and one stalled check.
class FixedProbe : public ServiceProbe {
 public:
  std::string MetricsText() const override {
    return "# TYPE sortsmash_rooms_players gauge\nsortsmash_rooms_players 3\n";
  }
  ServiceHealth Health() const override { return health; }
  std::vector<std::pair<std::string, std::string>> StatusRows() const override {
    return {{"Players", "3 connected, 2 in <rooms>"}};
  }
  // Its default must count as healthy, as the first request expects 200 before the test sets
  // anything.
  ServiceHealth health;
};

TEST(ServiceProbeHook, HealthMetricsAndTheStatusPageComeFromTheProbe) {
  SetLogQuiet(true);
  auto dir = std::filesystem::temp_directory_path() / ("sortsmash-probe-hook-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto probe = std::make_shared<FixedProbe>();
  HttpServerOptions options;
  options.host = "127.0.0.1";
  // Port 0 lets the system choose a free port; the client asks http.port() for it after Start.
  options.port = 0;
  options.dbPath = (dir / "probe.db").string();
  options.hashParams = HashParams::ForTestsOnly();
  options.hashThreads = 1;
  options.httpThreads = 4;
  options.probe = probe;
  {
    // The inner block destroys the server before the directory with its database is removed.
    HttpServer http(options);
    ASSERT_TRUE(http.Start().ok());
    httplib::Client client("127.0.0.1", http.port());

    auto healthy = client.Get("/healthz");
    ASSERT_TRUE(healthy);
    EXPECT_EQ(healthy->status, 200);
    EXPECT_EQ(healthy->body, "ok\n");

    probe->health = {false, "rooms: loop stalled for 2.5 s"};
    auto stalled = client.Get("/healthz");
    ASSERT_TRUE(stalled);
    EXPECT_EQ(stalled->status, 503);
    EXPECT_EQ(stalled->body, "rooms: loop stalled for 2.5 s\n");

    auto metrics = client.Get("/metrics");
    ASSERT_TRUE(metrics);
    EXPECT_NE(metrics->body.find("\nsortsmash_rooms_players 3\n"), std::string::npos);
    // The count is 1 because only the stalled check ended in 503; the earlier one was a 200.
    EXPECT_NE(metrics->body.find("sortsmash_http_requests_total{route=\"/healthz\",status=\"503\"} 1"),
              std::string::npos);

    auto page = client.Get("/");
    ASSERT_TRUE(page);
    // The probe returns plain text, and the page must escape it: <rooms> arrives as &lt;rooms&gt;.
    EXPECT_NE(page->body.find("<tr><td>Players</td><td>3 connected, 2 in &lt;rooms&gt;</td></tr>"),
              std::string::npos);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace server
