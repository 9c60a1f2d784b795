// What on-call reads: the process's own figures and the database's state on /metrics, and log
// lines for failed logins and, with the access log, for every request; never a password.
#include <gtest/gtest.h>

#include <mutex>

#include "server/log/server_log.h"
#include "server/test_http_server.h"

namespace server {
namespace {

class WatchingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLogSink([this](base::LogLevel, std::string_view line) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(line);
    });
  }
  void TearDown() override {
    SetLogSink({});
    SetLogQuiet(true);
  }
  std::vector<std::string> Lines(const std::string& part) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> found;
    for (const std::string& l : lines_)
      if (l.find(part) != std::string::npos) found.push_back(l);
    return found;
  }

  std::mutex mutex_;
  std::vector<std::string> lines_;
};

TEST_F(WatchingTest, MetricsCarryTheProcessTheVersionAndTheDatabase) {
  testing::TestHttpServer http;
  http.Start();
  std::string text = http.Get("/metrics").text;
  for (const char* series : {"\nprocess_cpu_seconds_total ", "\nprocess_resident_memory_bytes ",
                             "\nprocess_open_fds ", "\nprocess_max_fds ", "\nprocess_start_time_seconds ",
                             "\nsortsmash_build_info{version=\"", "\nsortsmash_database_up 1\n"})
    EXPECT_NE(text.find(series), std::string::npos) << series;
  EXPECT_EQ(text.find("sortsmash_redis_up"), std::string::npos) << "no Redis, no Redis gauge";
  // Started within the last day, by this machine's clock.
  size_t at = text.find("\nprocess_start_time_seconds ");
  ASSERT_NE(at, std::string::npos);
  double started = std::stod(text.substr(at + 28));
  EXPECT_NEAR(started, double(std::time(nullptr)), 86400.0);
  EXPECT_EQ(http.Get("/healthz").text, "ok\n");
}

TEST_F(WatchingTest, FailedLoginsAndEveryRequestAreLoggedWithoutThePassword) {
  testing::TestHttpServer http;
  http.configure = [](HttpServerOptions& o) { o.accessLog = true; };
  http.Start();
  SetLogQuiet(false);
  ASSERT_EQ(http.Register("Cleo", "cleo-password-1", "cleo@example.org").status, 200);
  EXPECT_EQ(http.Login("Cleo", "not-her-password-7").status, 401);
  EXPECT_EQ(http.Login("Nobody", "not-her-password-7").status, 401);

  auto failed = Lines("event=login_failed");
  ASSERT_EQ(failed.size(), 2u);
  EXPECT_NE(failed[0].find("address=127.0.0.1"), std::string::npos) << failed[0];
  EXPECT_NE(failed[0].find("user=Cleo"), std::string::npos) << failed[0];
  EXPECT_NE(failed[0].find("reason=wrong_password"), std::string::npos) << failed[0];
  EXPECT_NE(failed[1].find("reason=unknown_user"), std::string::npos) << failed[1];
  auto requests = Lines("event=http_request");
  ASSERT_GE(requests.size(), 3u);
  EXPECT_NE(requests.back().find("method=POST path=/v1/accounts/login status=401 address=127.0.0.1"),
            std::string::npos)
      << requests.back();
  std::lock_guard lock(mutex_);
  for (const std::string& line : lines_) {
    EXPECT_EQ(line.find("not-her-password-7"), std::string::npos) << line;
    EXPECT_EQ(line.find("cleo-password-1"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace server
