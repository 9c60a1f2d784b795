// scripts/cluster brings up Redis, PostgreSQL and the servers on the ports it is given, and stops
// exactly what it started.
#include <httplib.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "child_process.h"

#ifndef SORTSMASH_SOURCE_DIR
#error "the cluster tests need the source tree's path"
#endif

namespace cluster_test {
namespace {

struct ScriptRun {
  int exitCode = -1;
  std::string output;
};

ScriptRun RunScript(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"/usr/bin/env"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string error;
  auto run = ChildProcess::Start({argv, false, SIGTERM}, error);
  if (!run) return {-1, error};
  bool ended = run->WaitForExit(In(std::chrono::seconds(60)));
  return {ended ? 0 : -1, run->FinalOutput(In(std::chrono::seconds(10)))};
}

// Running, not merely waiting to be reaped by whoever inherited it.
bool Alive(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!pid || !std::getline(stat, line)) return false;
  size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

int PidIn(const std::string& file) {
  std::ifstream in(file);
  int pid = 0;
  in >> pid;
  return pid;
}

TEST(ClusterScriptTest, StartsEverythingOnItsPortsAndStopsExactlyThat) {
  std::string redis = FindProgram({"redis-server", "/usr/bin/redis-server"});
  if (redis.empty() || !std::filesystem::exists("/usr/lib/postgresql"))
    GTEST_SKIP() << "redis-server or PostgreSQL is not installed (scripts/bootstrap installs them)";
  std::string state = MakeTempDir("sortsmash-cluster-state");
  int http = FreePort(false, 2);
  std::vector<std::string> env{
      "SORTSMASH_CLUSTER_DIR=" + state,        "REDIS_PORT=" + std::to_string(FreePort()),
      "PG_PORT=" + std::to_string(FreePort()), "ROOMS_PORT=" + std::to_string(FreePort(true, 2)),
      "HTTP_PORT=" + std::to_string(http),     "SERVER=" SORTSMASH_SERVER_BINARY};
  std::string script = std::string(SORTSMASH_SOURCE_DIR) + "/scripts/cluster";
  auto with = [&](std::vector<std::string> args) {
    std::vector<std::string> all = env;
    all.push_back(script);
    all.insert(all.end(), args.begin(), args.end());
    return all;
  };

  // Whatever happens below, what the script started is stopped.
  struct StopAtEnd {
    std::function<void()> stop;
    ~StopAtEnd() { stop(); }
  } stopAtEnd{[&] { RunScript(with({"stop"})); }};
  ScriptRun started = RunScript(with({"start", "2"}));
  ASSERT_NE(started.output.find("server 1: rooms UDP"), std::string::npos) << started.output;
  std::vector<int> pids;
  for (const char* file : {"redis.pid", "postgres.pid", "server-0.pid", "server-1.pid"}) {
    pids.push_back(PidIn(state + "/" + file));
    EXPECT_TRUE(Alive(pids.back())) << file;
  }
  for (int port : {http, http + 1}) {
    httplib::Client client("127.0.0.1", port);
    auto health = client.Get("/healthz");
    ASSERT_TRUE(health) << "HTTP " << port;
    EXPECT_EQ(health->status, 200);
  }
  EXPECT_NE(RunScript(with({"status"})).output.find("server 1: running"), std::string::npos);

  ScriptRun stopped = RunScript(with({"stop"}));
  EXPECT_NE(stopped.output.find("stopped Redis"), std::string::npos) << stopped.output;
  for (int pid : pids) EXPECT_FALSE(Alive(pid)) << "PID " << pid << " still runs";
  EXPECT_NE(RunScript(with({"status"})).output.find("not running"), std::string::npos);
  std::error_code ec;
  std::filesystem::remove_all(state, ec);
}

}  // namespace
}  // namespace cluster_test
