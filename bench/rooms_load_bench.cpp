// Load generator for the room service: N simulated players in rooms of 5 on loopback with the
// game's call profile, against a server in a child process. Prints one JSON line.
//   rooms_load_bench --players 2000 [--threads 8] [--server-hosts 1] [--warmup 2] [--measure 20]
// A load is held when every player is connected, every copy is delivered and p99 <= 50 ms.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_help.h"
#include "bench/rooms_load/load_players.h"
#include "protocol/enet_library.h"
#include "server/rooms/room_server.h"

namespace {

struct Args {
  int players = 500;
  int threads = 0;      // 0: by machine
  int serverHosts = 0;  // 0: as many as the 4,095-peer limit needs
  double warmup = 2;
  double measure = 20;
  int serverPassUs = -1;  // server loop settings, for finding its best
  int serverRounds = -1;
};

bool ParseArgs(int argc, char** argv, Args& a) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    double v = std::atof(argv[i + 1]);
    if (flag == "--players")
      a.players = int(v);
    else if (flag == "--threads")
      a.threads = int(v);
    else if (flag == "--server-hosts")
      a.serverHosts = int(v);
    else if (flag == "--warmup")
      a.warmup = v;
    else if (flag == "--measure")
      a.measure = v;
    else if (flag == "--server-pass-us")
      a.serverPassUs = int(v);
    else if (flag == "--server-rounds")
      a.serverRounds = int(v);
    else
      return false;
  }
  return a.players >= 5;
}

// The server runs in its own process so that its CPU and memory are its own.
pid_t StartServer(const Args& args, int hosts, std::vector<uint16_t>& ports) {
  int toParent[2];
  if (pipe(toParent) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(toParent[0]);
    rooms::RoomServerOptions o;
    o.bindAddress = "127.0.0.1";
    o.port = 0;
    o.hostCount = hosts;
    o.pollTimeoutMs = 1;
    if (args.serverPassUs >= 0) o.busyPassIntervalUs = args.serverPassUs;
    if (args.serverRounds >= 0) o.maxServiceRoundsPerPass = args.serverRounds;
    o.service.log = [](std::string_view line) {
      if (line.find("level=info") != std::string_view::npos)
        return;  // a line per join would drown the figures
      std::fprintf(stderr, "server: %.*s\n", int(line.size()), line.data());
    };
    rooms::RoomServer server(o);
    std::string error;
    if (!server.Start(&error)) {
      std::fprintf(stderr, "server: %s\n", error.c_str());
      _exit(1);
    }
    std::string line;
    for (uint16_t p : server.ports()) line += std::to_string(p) + " ";
    line += "\n";
    if (write(toParent[1], line.data(), line.size()) < 0) _exit(1);
    close(toParent[1]);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    int sig = 0;
    sigwait(&set, &sig);
    server.Stop();
    _exit(0);
  }
  close(toParent[1]);
  char buf[1024] = {};
  ssize_t n = read(toParent[0], buf, sizeof buf - 1);
  close(toParent[0]);
  if (n <= 0) return -1;
  std::istringstream in(buf);
  int port;
  while (in >> port) ports.push_back(uint16_t(port));
  return pid;
}

double ProcessCpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  double utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {  // fields 14 and 15 are utime and stime
    if (i == 14) utime = std::atof(field.c_str());
    if (i == 15) stime = std::atof(field.c_str());
  }
  return (utime + stime) / double(sysconf(_SC_CLK_TCK));
}

double ProcessMemoryMb(pid_t pid, const char* key) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::strlen(key)) / 1024.0;
  return 0;
}

double Percentile(std::vector<float>& v, double q) {
  if (v.empty()) return 0;
  size_t k = std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5));
  std::nth_element(v.begin(), v.begin() + k, v.end());
  return v[k];
}

void SleepUntil(double t) {
  double now = rooms_load::Now();
  if (t > now) std::this_thread::sleep_for(std::chrono::duration<double>(t - now));
}

}  // namespace

constexpr const char* kUsage =
    "usage: rooms_load_bench [--players N>=5] [--threads T] [--server-hosts H] [--warmup S] [--measure S]\n"
    "  N simulated players in rooms of 5 on loopback with the game's call profile, against a server in a\n"
    "  child process; prints one JSON line. Held when every player is connected, every copy is\n"
    "  delivered and p99 <= 50 ms.\n";

int main(int argc, char** argv) {
  if (bench::PrintedHelp(argc, argv, kUsage)) return 0;
  Args args;
  if (!ParseArgs(argc, argv, args)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  int rooms = args.players / 5;
  int players = rooms * 5;
  int hosts = args.serverHosts > 0 ? args.serverHosts : (players + 3999) / 4000;
  unsigned cores = std::max(2u, std::thread::hardware_concurrency());
  int threads = args.threads > 0 ? args.threads : int(std::min<unsigned>(cores - 1, 12));
  threads = std::clamp(threads, 1, rooms);

  std::vector<uint16_t> ports;
  pid_t server = StartServer(args, hosts, ports);  // before any thread of ours exists
  if (server <= 0 || ports.empty()) {
    std::fprintf(stderr, "rooms_load_bench: the server did not start\n");
    return 1;
  }
  double baselineMb = ProcessMemoryMb(server, "VmRSS:");
  if (!rooms::AcquireEnet()) return 1;

  rooms_load::LoadPlan plan;
  plan.serverPorts = ports;
  plan.warmupSeconds = args.warmup;
  plan.measureSeconds = args.measure;
  plan.connectsPerSecondPerThread = 2000.0 / threads;  // 2,000 arrivals a second in all
  rooms_load::LoadShared shared;
  std::vector<rooms_load::LoadResult> results(threads);
  std::vector<std::thread> workers;
  int firstRoom = 0;
  for (int t = 0; t < threads; ++t) {
    int count = rooms / threads + (t < rooms % threads ? 1 : 0);
    workers.emplace_back([&, t, firstRoom, count] {
      results[t] = rooms_load::RunLoadThread(plan, shared, firstRoom, count, 1000u + t);
    });
    firstRoom += count;
  }

  // Everyone in (or a minute gone), then the profile starts for all at once.
  double joinDeadline = rooms_load::Now() + 60;
  while (shared.joined.load() < players && rooms_load::Now() < joinDeadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  double start = rooms_load::Now() + 0.05;
  shared.startTime = start;
  double windowStart = start + args.warmup, windowEnd = windowStart + args.measure;
  SleepUntil(windowStart);
  double cpu0 = ProcessCpuSeconds(server);
  SleepUntil(windowEnd);
  double cpu1 = ProcessCpuSeconds(server);
  double rssMb = ProcessMemoryMb(server, "VmRSS:");
  double peakMb = ProcessMemoryMb(server, "VmHWM:");
  double wallStart = rooms_load::Now();
  for (auto& w : workers) w.join();
  (void)wallStart;
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  rooms::ReleaseEnet();

  rooms_load::LoadResult total;
  std::vector<float> rtts;
  double generatorCpu = 0;
  for (auto& r : results) {
    total.connected += r.connected;
    total.joined += r.joined;
    total.sentInWindow += r.sentInWindow;
    total.expectedCopies += r.expectedCopies;
    total.deliveredCopies += r.deliveredCopies;
    generatorCpu += r.cpuSeconds;
    rtts.insert(rtts.end(), r.roundTripsMs.begin(), r.roundTripsMs.end());
  }
  double p50 = Percentile(rtts, 0.50), p95 = Percentile(rtts, 0.95), p99 = Percentile(rtts, 0.99);
  double generatorWall = args.warmup + args.measure + plan.drainSeconds;
  bool held = total.connected == players && total.joined == players &&
              total.deliveredCopies == total.expectedCopies && p99 <= 50.0;
  std::printf(
      "{\"players_requested\":%d,\"players_connected\":%d,\"players_in_rooms\":%d,\"rooms\":%d,"
      "\"server_hosts\":%d,\"generator_threads\":%d,\"calls_sent_per_s\":%.1f,\"copies_expected_per_s\":%.1f,"
      "\"copies_delivered_per_s\":%.1f,\"rtt_ms\":{\"p50\":%.2f,\"p95\":%.2f,\"p99\":%.2f},"
      "\"server_cpu_percent_of_one_core\":%.1f,\"server_rss_mb\":%.1f,\"server_peak_rss_mb\":%.1f,"
      "\"server_mb_per_room\":%.4f,\"generator_cpu_cores\":%.2f,\"held\":%s}\n",
      args.players, total.connected, total.joined, rooms, hosts, threads, total.sentInWindow / args.measure,
      total.expectedCopies / args.measure, total.deliveredCopies / args.measure, p50, p95, p99,
      100.0 * (cpu1 - cpu0) / args.measure, rssMb, peakMb, (rssMb - baselineMb) / std::max(1, rooms),
      generatorCpu / generatorWall, held ? "true" : "false");
  return 0;
}
