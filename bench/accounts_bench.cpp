// Load figures for the account service: one hash alone and the login limit it sets (cores / hash
// time), logins per second and p50/p99 at saturation and at half the limit against 10,000
// accounts, the same for the game's device-key logins (keyed digest, no hash), leaderboard reads
// per second, and the server's memory under 1,000 concurrent logins.
// The server runs in a child process so that its memory is measured alone. Prints figures only.
//   build/bench/accounts_bench [--seconds S]
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/secret_text.h"
#include "base/usable_cores.h"
#include "bench/bench_help.h"
#include "server/accounts/hash_worker_pool.h"
#include "server/accounts/password_hasher.h"
#include "server/accounts/server_keys.h"
#include "server/http/http_server.h"
#include "server/http/termination_signal.h"
#include "server/log/server_log.h"
#include "server/store/sqlite_store.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kAccounts = 10000;

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Seeding the store and logging in both build the name from the same number, so the two must keep
// using this function.
std::string Name(int i) {
  return "bench" + std::to_string(i);
}

// Finds the line of /proc/<pid>/status that starts with `field`, colon included. stol skips the
// blanks before the number and stops at the unit. Without such a line the answer is -1.
long StatusKb(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  return -1;
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one;
  in >> one;
  return one;
}

// On Linux, writing 5 to clear_refs sets the process's peak resident size (VmHWM) back to its
// current size, so a later reading covers only what came after.
void ResetPeak(pid_t pid) {
  std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5";
}

// Collects the figures of one load from its client threads. Add takes the lock; Percentile does
// not and sorts `ms` in place, so call it only once the threads are joined.
struct Latencies {
  std::mutex mutex;
  std::vector<double> ms;
  std::atomic<long> failures{0};
  void Add(double v) {
    std::lock_guard lock(mutex);
    ms.push_back(v);
  }
  double Percentile(double p) {
    if (ms.empty()) return 0;
    std::sort(ms.begin(), ms.end());
    // With 200 samples, p = 0.99 picks index 198 of the sorted list. The min keeps p = 1 on the
    // last sample.
    return ms[std::min(ms.size() - 1, static_cast<size_t>(p * ms.size()))];
  }
};

// The accounts of game-services players, each opened by its own 256-bit device key.
std::string DeviceName(int i) {
  return "benchdev" + std::to_string(i);
}
std::string DeviceKey(int i) {
  // 64 hex digits and the terminator. The number is padded with zeros on the left, so each account
  // has its own key of full length.
  char key[65];
  std::snprintf(key, sizeof key, "%064x", i + 1);
  return key;
}

bool Login(httplib::Client& client, int i, bool byDeviceKey) {
  nlohmann::json body = {{"titleId", server::kDefaultTitleId},
                         {"username", byDeviceKey ? DeviceName(i) : Name(i)},
                         {"password", byDeviceKey ? DeviceKey(i) : "bench-password"}};
  auto r = client.Post("/v1/accounts/login", body.dump(), "application/json");
  // A request that got no answer leaves `r` empty and counts as a failed login, like any status
  // but 200.
  return r && r->status == 200;
}

// `clients` threads log in for `seconds`; with ratePerSecond > 0 requests are paced (open loop).
void RunLogins(int port, int clients, double seconds, double ratePerSecond, Latencies& lat, long& done,
               bool byDeviceKey = false) {
  std::atomic<long> count{0};
  auto start = Clock::now();
  auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c)
    threads.emplace_back([&, c] {
      // Each thread has its own client and keeps its connection open, so later logins do not pay
      // for a new one.
      httplib::Client client("127.0.0.1", port);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      client.set_read_timeout(30, 0);
      // The rate is shared out among the threads: 8 clients at 100/s each send every 0.08 s, and
      // their first requests are 0.01 s apart, so that they do not arrive in bursts of eight.
      double interval = ratePerSecond > 0 ? clients / ratePerSecond : 0;
      auto next = start + std::chrono::duration_cast<Clock::duration>(
                              std::chrono::duration<double>(interval * c / clients));
      // Each thread starts at its own number and steps by the number of clients: of 8, thread 3
      // takes 3, 11, 19 and so on. No two threads share an n, and the modulo below starts over
      // after the last account.
      for (int n = c; Clock::now() < end; n += clients) {
        if (interval > 0) {
          std::this_thread::sleep_until(next);
          // The next time is counted from the schedule, not from now. A thread that fell behind
          // finds it already past and sends at once until it has caught up.
          next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
        }
        auto t0 = Clock::now();
        if (Login(client, n % kAccounts, byDeviceKey)) {
          lat.Add(Seconds(Clock::now() - t0) * 1000);
          ++count;
        } else {
          ++lat.failures;
        }
      }
    });
  // `done` and the latencies are complete only after the joins; a login begun just before the end
  // is still waited for.
  for (auto& t : threads) t.join();
  done = count;
}

// The child's whole life: starts the server, reports its port to the parent through the pipe, or
// -1 when it could not start, and serves until the parent's SIGTERM. The return value becomes the
// exit code.
int ServeInChild(const std::string& dbPath, int portPipe) {
  server::SetLogQuiet(true);
  server::HttpServerOptions options;
  options.host = "127.0.0.1";
  // Port 0 lets the system choose a free one, which is why the parent has to be told.
  options.port = 0;
  options.dbPath = dbPath;
  // Every client here is 127.0.0.1, and the flood below is 1,000 of them at once.
  options.limits.maxConnectionsPerAddress = 2000;
  server::HttpServer http(options);  // the real hash cost and worker counts
  int port = http.Start().ok() ? http.port() : -1;
  if (write(portPipe, &port, sizeof port) != sizeof port || port < 0) return 1;
  server::WaitForTerminationSignal();
  http.Stop();
  return 0;
}

}  // namespace

// The order matters: the hash is timed on an otherwise idle process, the accounts are stored, and
// only then is the server forked. The flood comes last, after the loads whose latencies are
// measured.
int main(int argc, char** argv) {
  if (bench::PrintedHelp(
          argc, argv,
          "usage: accounts_bench [--seconds S]\n"
          "  Logins/s and p50/p99 against the hash limit, leaderboard reads/s and the server's\n"
          "  memory in a flood of 1,000 logins, against a server in a child process.\n"
          "  --seconds S  how long each load runs (default 5)\n"))
    return 0;
  double seconds = 5;
  // The loop stops one short of the end so that argv[i + 1] exists; a trailing --seconds without a
  // value leaves the default.
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--seconds") seconds = std::stod(argv[i + 1]);
  unsigned cores = unsigned(base::UsableCores());  // this process's affinity mask (taskset)
  server::SetLogQuiet(true);

  // One hash alone, on one core.
  server::PasswordHasher hasher;
  std::string hash;
  auto t0 = Clock::now();
  const int hashes = 20;
  // The last hash is kept: Verify is timed against it, and it is stored for every password account
  // below.
  for (int i = 0; i < hashes; ++i) hash = *hasher.Hash("bench-password");
  double hashMs = Seconds(Clock::now() - t0) * 1000 / hashes;
  t0 = Clock::now();
  for (int i = 0; i < hashes; ++i) hasher.Verify(hash, "bench-password");
  double verifyMs = Seconds(Clock::now() - t0) * 1000 / hashes;
  // A login costs one verify, so the limit comes from that time: 8 cores at 25 ms each give 320
  // logins/s.
  double limit = cores * 1000.0 / verifyMs;
  // Line buffering shows each figure as it is ready, even when the output goes to a file or a
  // pipe. It has to be set before the first output.
  setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("cores %u; one argon2id hash (19 MiB, 2 passes): %.1f ms, one verify %.1f ms\n", cores, hashMs,
              verifyMs);
  std::printf("login limit = cores / verify time = %.0f logins/s\n", limit);
  std::vector<unsigned> threadCounts{1u, 4u, 8u, cores};
  std::sort(threadCounts.begin(), threadCounts.end());
  // unique drops only neighbours that are equal, hence the sort: with 4 cores the list 1, 4, 4, 8
  // becomes 1, 4, 8.
  threadCounts.erase(std::unique(threadCounts.begin(), threadCounts.end()), threadCounts.end());
  double bestVerifies = 0;
  unsigned bestThreads = 1;
  for (unsigned threadCount : threadCounts) {
    // The same verifies on many threads at once, with no HTTP: what the machine gives right now.
    std::atomic<long> verifies{0};
    auto end = Clock::now() + std::chrono::seconds(3);
    std::vector<std::thread> threads;
    for (unsigned c = 0; c < threadCount; ++c)
      threads.emplace_back([&] {
        while (Clock::now() < end) {
          hasher.Verify(hash, "bench-password");
          ++verifies;
        }
      });
    for (auto& t : threads) t.join();
    // The best rate is kept with its thread count; the saturation figure is compared with it as
    // well as with the computed limit.
    if (verifies / 3.0 > bestVerifies) {
      bestVerifies = verifies / 3.0;
      bestThreads = threadCount;
    }
    std::printf("verifies on %u threads at once, no HTTP: %.0f/s = %.2f of the limit (load average now %s)\n",
                threadCount, verifies / 3.0, verifies / 3.0 / limit, LoadAverage().c_str());
  }

  // 10,000 accounts, written straight to the store (one hash, reused: only logins are measured).
  auto dir = std::filesystem::temp_directory_path() / ("sortsmash-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string dbPath = (dir / "bench.db").string();
  {
    // The store lives only in this block, which ends before the fork: a SQLite connection must not
    // be carried into a child process.
    auto store = server::SqliteStore::Open(dbPath);
    if (!store.ok()) return 1;
    for (int i = 0; i < kAccounts; ++i)
      store.value()->CreateAccount({base::RandomHex(8), server::kDefaultTitleId, Name(i),
                                    Name(i) + "@bench.example", hash, 0, "", ""});
    auto keys = server::LoadServerKeys(*store.value(), "");  // the server reads the same keys
    if (!keys.ok()) return 1;
    // These accounts have an empty password hash and a digest of the device key instead. The
    // digest depends on the server's keys, so those are loaded first.
    for (int i = 0; i < kAccounts; ++i) {
      std::string id = base::RandomHex(8);
      store.value()->CreateAccount({id, server::kDefaultTitleId, DeviceName(i), id + "@players.invalid", "",
                                    0, base::RandomHex(16),
                                    server::DeviceKeyDigest(keys.value(), DeviceKey(i))});
    }
  }
  int portPipe[2];
  // The pipe has to exist before the fork so that both processes hold it.
  if (pipe(portPipe) != 0) return 1;
  // The verify threads are all joined by now. fork copies only the calling thread, so a lock held
  // by another one would stay locked in the child.
  pid_t child = fork();
  // _exit ends the child without running the exit handlers or flushing the output buffers it
  // copied from the parent.
  if (child == 0) _exit(ServeInChild(dbPath, portPipe[1]));
  int port = -1;
  // Blocks until the child has written its port, so the parent needs no fixed wait.
  if (read(portPipe[0], &port, sizeof port) != sizeof port || port < 0) {
    std::fprintf(stderr, "the server did not start\n");
    return 1;
  }
  // Polled until the server answers, so that start-up does not fall into the first load. The same
  // client later signs in the leaderboard's players.
  httplib::Client health("127.0.0.1", port);
  while (!health.Get("/healthz")) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::printf("server pid %d, %d accounts, resident %ld KiB at rest\n", child, kAccounts,
              StatusKb(child, "VmRSS:"));

  // Declared outside the block because the paced runs below take half of it.
  double saturated = 0;
  {
    Latencies lat;
    long done = 0;
    // A rate of 0 means no pacing: each client sends its next login as soon as the last is
    // answered.
    RunLogins(port, static_cast<int>(2 * cores), seconds, 0, lat, done);
    saturated = done / seconds;
    std::printf(
        "saturation (%u clients, %.0f s, %zu hash threads): %.0f logins/s = %.2f of the limit, %.2f of the "
        "best verifies at once (%.0f/s on %u threads); p50 %.1f ms, p99 %.1f ms, %ld failed\n",
        2 * cores, seconds, server::HashWorkerPool::DefaultThreads(int(cores)), saturated, saturated / limit,
        saturated / std::max(bestVerifies, 1.0), bestVerifies, bestThreads, lat.Percentile(0.5),
        lat.Percentile(0.99), lat.failures.load());
  }
  // Half the limit, and half of what saturation reached when the machine gives less than the limit.
  for (double offered : {limit / 2, saturated / 2}) {
    // With a limit of 320/s and 240/s reached, the runs are paced at 160/s and 120/s. Once
    // saturation is above the limit, the second run is left out.
    if (offered == saturated / 2 && saturated >= limit) break;
    Latencies lat;
    long done = 0;
    RunLogins(port, static_cast<int>(2 * cores), seconds, offered, lat, done);
    std::printf("paced at %.0f/s (%s): %.0f logins/s; p50 %.1f ms, p99 %.1f ms, %ld failed\n", offered,
                offered == limit / 2 ? "half the limit" : "half of saturation", done / seconds,
                lat.Percentile(0.5), lat.Percentile(0.99), lat.failures.load());
  }
  {
    Latencies lat;
    long done = 0;
    // The last argument switches to the device-key accounts, with the same number of clients and
    // seconds as the password run, so the two rates can be compared.
    RunLogins(port, static_cast<int>(2 * cores), seconds, 0, lat, done, true);
    std::printf(
        "device-key logins at saturation (%u clients, %.0f s, keyed digest, no hash): %.0f logins/s = %.1f "
        "times the hash limit; p50 %.1f ms, p99 %.1f ms, %ld failed\n",
        2 * cores, seconds, done / seconds, done / seconds / limit, lat.Percentile(0.5), lat.Percentile(0.99),
        lat.failures.load());
  }
  {
    // 100 players on a board, then readers of its top 10.
    for (int i = 0; i < 100; ++i) {
      auto r = health.Post(
          "/v1/gameservices/signin",
          nlohmann::json{{"deviceKey", "bench-device-key-" + std::to_string(i)}, {"displayName", Name(i)}}
              .dump(),
          "application/json");
      // Signing in returns a bearer token, and the score is posted under it, so each of the 100
      // scores belongs to a player of its own.
      std::string token = nlohmann::json::parse(r->body)["token"];
      httplib::Headers auth{{"Authorization", "Bearer " + token}};
      // i * 7 % 50 goes through 0 to 49 in mixed order, twice over 100 players, so the board has
      // ties: players 10 and 60 both score 20.
      health.Post("/v1/leaderboards/bench/scores", auth,
                  nlohmann::json{{"score", i * 7 % 50}, {"gameSeconds", 60}}.dump(), "application/json");
    }
    std::atomic<long> reads{0}, failed{0};
    auto end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<std::thread> threads;
    for (unsigned c = 0; c < cores; ++c)
      threads.emplace_back([&] {
        httplib::Client client("127.0.0.1", port);
        client.set_keep_alive(true);
        client.set_tcp_nodelay(true);
        while (Clock::now() < end) {
          // The conditional below picks one of the two counters and the increment applies to it.
          auto r = client.Get("/v1/leaderboards/bench?limit=10");
          (r && r->status == 200 ? reads : failed)++;
        }
      });
    for (auto& t : threads) t.join();
    std::printf("leaderboard top-10 reads (%u clients): %.0f reads/s, %ld failed\n", cores, reads / seconds,
                failed.load());
  }
  {
    // Has to come before the flood: otherwise the peak read afterwards could stem from one of the
    // earlier loads.
    ResetPeak(child);
    long before = StatusKb(child, "VmRSS:");
    std::atomic<long> ok{0}, failed{0};
    std::mutex reasonsMutex;
    std::map<std::string, int> reasons;
    auto start = Clock::now();
    std::vector<std::thread> threads;
    // One thread and one connection for each login, each to a different account.
    for (int i = 0; i < 1000; ++i)
      threads.emplace_back([&, i] {
        httplib::Client client("127.0.0.1", port);
        // Logins queue for the hash workers, so the last ones wait for nearly all the others:
        // 1,000 verifies of 25 ms on one core take 25 s.
        client.set_read_timeout(120, 0);
        client.set_connection_timeout(120, 0);
        client.set_tcp_nodelay(true);
        nlohmann::json body = {
            {"titleId", server::kDefaultTitleId}, {"username", Name(i)}, {"password", "bench-password"}};
        auto r = client.Post("/v1/accounts/login", body.dump(), "application/json");
        if (r && r->status == 200) {
          ++ok;
        } else {
          ++failed;
          std::lock_guard lock(reasonsMutex);
          // Failures are grouped by HTTP status or, when no answer came, by the client library's
          // name for the error.
          ++reasons[r ? "status " + std::to_string(r->status) : httplib::to_string(r.error())];
        }
      });
    for (auto& t : threads) t.join();
    // The peak is read while the child is still running, since its /proc entry goes away with it.
    std::printf(
        "flood of 1000 concurrent logins: %ld ok, %ld failed in %.1f s; server resident %ld KiB before, "
        "peak %ld KiB during (bound: %zu hash workers x 19 MiB)\n",
        ok.load(), failed.load(), Seconds(Clock::now() - start), before, StatusKb(child, "VmHWM:"),
        server::HashWorkerPool::DefaultThreads(int(cores)));
    for (const auto& [why, n] : reasons) std::printf("  failed: %s x %d\n", why.c_str(), n);
  }
  // SIGTERM ends the child's wait and lets it stop the server. Waiting for its exit comes before
  // the removal, so the database is not deleted under a running server.
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  std::filesystem::remove_all(dir);
  return 0;
}
