// How the HTTP service answers /healthz and a leaderboard read while clients attack it: idle
// keep-alive connections, connections that never send, headers trickled one line at a time, a
// continuous flood of million-header requests, thousands of concurrent logins (real argon2id
// cost), all of them at once, and tens of thousands of idle connections. The server is a real
// sortsmash-server in a child process (any build, so an older one can be compared); its memory is
// read from /proc. Prints figures only.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/secret_text.h"
#include "bench/bench_help.h"
#include "bench/http_attack/crowd.h"
#include "server/accounts/password_hasher.h"
#include "server/accounts/title_id.h"
#include "server/log/server_log.h"
#include "server/store/sqlite_store.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kUsage =
    "usage: http_attack_bench [--server PATH] [--server-flag FLAG]... [--idle N] [--slow N] [--floods N]\n"
    "                         [--logins N] [--held N] [--probes N] [--probe-timeout S] [--per-address N]\n"
    "  /healthz and leaderboard-read latency (p50, p99, max) and the server's resident memory while\n"
    "  clients attack a sortsmash-server started in a child process on free ports.\n"
    "  --server PATH       the server binary (default: the one built with this benchmark)\n"
    "  --server-flag FLAG  one more flag for the server, such as --http-max-connections=40000\n"
    "  --idle N            idle keep-alive connections, and as many that never send (default 2000)\n"
    "  --slow N            connections sending one header line every 2 s (default 50)\n"
    "  --floods N          connections each sending a million header lines, again and again (default 10)\n"
    "  --logins N          concurrent logins with the real hash cost (default 3000)\n"
    "  --held N            idle connections of the last phase (default 20000)\n"
    "  --probes N          timed requests per phase (default 100)\n"
    "  --probe-timeout S   a probe unanswered this long counts as lost (default 10)\n"
    "  --per-address N     attackers sharing one source address (default 50)\n";

// The defaults are repeated in kUsage's text; change both together.
struct Args {
  std::string server = SORTSMASH_SERVER_BINARY;
  std::vector<std::string> serverFlags;
  int idle = 2000, slow = 50, floods = 10, logins = 3000, held = 20000, probes = 100, perAddress = 50;
  double probeTimeout = 10;
};

// Reads the arguments as pairs of flag and value. An unknown flag gives false, while a value that
// isn't a number makes std::stoi or std::stod throw.
bool Parse(int argc, char** argv, Args& a) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--server")
      a.server = value;
    else if (flag == "--server-flag")
      a.serverFlags.push_back(value);
    else if (flag == "--idle")
      a.idle = std::stoi(value);
    else if (flag == "--slow")
      a.slow = std::stoi(value);
    else if (flag == "--floods")
      a.floods = std::stoi(value);
    else if (flag == "--logins")
      a.logins = std::stoi(value);
    else if (flag == "--held")
      a.held = std::stoi(value);
    else if (flag == "--probes")
      a.probes = std::stoi(value);
    else if (flag == "--probe-timeout")
      a.probeTimeout = std::stod(value);
    else if (flag == "--per-address")
      a.perAddress = std::stoi(value);
    else
      return false;
  }
  // The program name plus whole pairs is an odd count: "--idle 50" makes argc 3. A flag without
  // its value makes it even, and the loop above doesn't look at that last flag.
  return argc % 2 == 1;
}

// Reads one figure from the process's status file. `field` must include its colon, as in "VmRSS:";
// stol then skips the blanks and stops before "kB". Gives -1 when no line starts with the field.
long StatusKb(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  return -1;
}

// Binds to port 0 so that the kernel picks an unused port, reads the number back and closes the
// socket so that the server can bind it. `type` selects TCP for the HTTP port or UDP for the rooms
// port.
int FreePort(int type) {
  int fd = ::socket(AF_INET, type, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

// A pid of -1 means that the server did not start.
struct Server {
  pid_t pid = -1;
  int port = 0;
};

// Spawns the server on free loopback ports and returns once /healthz has answered with 200, so the
// phases don't measure its start-up.
Server StartServer(const Args& args, const std::filesystem::path& db, const std::filesystem::path& log) {
  Server server;
  server.port = FreePort(SOCK_STREAM);
  std::vector<std::string> argv = {args.server,
                                   "--http-host",
                                   "127.0.0.1",
                                   "--http-port",
                                   std::to_string(server.port),
                                   "--rooms-bind",
                                   "127.0.0.1",
                                   "--rooms-port",
                                   std::to_string(FreePort(SOCK_DGRAM)),
                                   "--db",
                                   db.string()};
  argv.insert(argv.end(), args.serverFlags.begin(), args.serverFlags.end());
  std::vector<char*> raw;
  // These pointers lead into the strings of `argv`, which must not change until the spawn is done.
  // The list has to end with a null pointer.
  for (auto& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Runs in the child after the open above, so both streams land in the one log file that
  // StillRunning reads.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  if (posix_spawn(&server.pid, raw[0], &actions, nullptr, raw.data(), environ) != 0) server.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  // Up to 600 tries with 50 ms between them allow at least 30 s for starting. A refused connection
  // fails at once, so the pause is what spaces out the early tries.
  for (int i = 0; server.pid > 0 && i < 600; ++i) {
    if (bench::TimedRequest(server.port, bench::GetRequest("/healthz"), 1) >= 0) return server;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  server.pid = -1;
  return server;
}

// The latencies of one series, in the order measured. Lost probes are counted apart and don't
// enter the percentiles, so both have to be read together.
struct Probe {
  std::vector<double> ms;
  int lost = 0;
  double Percentile(double p) const {
    if (ms.empty()) return -1;
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    // Takes the sample at rank p * size, without interpolation: of 100 samples p50 is index 50 and
    // p99 is index 99. For 100 samples or fewer p99 is therefore the maximum.
    return sorted[std::min(sorted.size() - 1, static_cast<size_t>(p * sorted.size()))];
  }
  std::string Text() const {
    char out[160];
    std::snprintf(out, sizeof out, "p50 %.2f ms, p99 %.2f ms, max %.2f ms, %d lost", Percentile(0.5),
                  Percentile(0.99), ms.empty() ? -1.0 : *std::max_element(ms.begin(), ms.end()), lost);
    return out;
  }
};

// `count` probes of `path`, one after another; three lost in a row end the series.
Probe Measure(int port, const std::string& path, int count, double timeout) {
  Probe probe;
  // Against a server that no longer answers, the default 10 s timeout would make 100 probes last
  // over 16 minutes; stopping after three in a row takes about 30 s. A success resets the run, so
  // scattered losses don't end it.
  for (int i = 0, lostInRow = 0; i < count && lostInRow < 3; ++i) {
    double ms = bench::TimedRequest(port, bench::GetRequest(path), timeout);
    if (ms < 0) {
      ++probe.lost;
      ++lostInRow;
    } else {
      probe.ms.push_back(ms);
      lostInRow = 0;
    }
  }
  return probe;
}

// Trickles one header line every two seconds to each connection until stopped.
class Trickle {
 public:
  // Takes over the descriptors. The request sent here has no blank line at its end, so it stays
  // unfinished however many headers follow.
  explicit Trickle(std::vector<int> fds) : fds_(std::move(fds)) {
    bench::SendToAll(fds_, "GET /healthz HTTP/1.1\r\nHost: bench\r\n", 100);
    thread_ = std::thread([this] {
      for (int line = 1; !stop_; ++line) {
        // Sleeps the two seconds in 20 short pieces, so that the destructor waits about 100 ms for
        // the thread instead of the whole interval.
        for (int i = 0; i < 20 && !stop_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // A wait of 0 keeps one connection with a full buffer from delaying the line for the
        // others.
        bench::SendToAll(fds_, "X-Slow-" + std::to_string(line) + ": one line every two seconds\r\n", 0);
      }
    });
  }
  // The thread must have ended before the descriptors are closed, or it could send on a number
  // that has since been given to another connection.
  ~Trickle() {
    stop_ = true;
    thread_.join();
    bench::CloseAll(fds_);
  }
  // May run beside the thread: neither changes the vector, and poll takes nothing from the
  // sockets.
  int held() const { return bench::CountHeld(fds_); }

 private:
  std::vector<int> fds_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// `count` connections that each send a request line and a million header lines (13 MB), and
// connect again to do it once more whenever the server closes them, until stopped.
class HeaderFlood {
 public:
  // Fills the chunk with whole 13-byte lines before the thread starts, since the thread reads it
  // without a lock: 5,042 lines make 65,546 bytes. The connections are opened on the thread, so
  // the constructor returns without waiting for them.
  HeaderFlood(int port, int count, int perAddress, int firstAddress) {
    while (chunk_.size() < 64 * 1024) chunk_ += "X-Flood: aa\r\n";
    thread_ = std::thread([=, this] {
      // A million lines of 13 bytes. Sending goes by whole chunks, so a connection reaches this
      // after 199 of them.
      const size_t total = 13'000'000;
      std::vector<int> fds = bench::ConnectMany(port, count, perAddress, firstAddress);
      std::vector<size_t> sent(fds.size(), 0);
      bench::SendToAll(fds, "GET /healthz HTTP/1.1\r\nHost: bench\r\n", 100);
      while (!stop_) {
        for (size_t i = 0; i < fds.size() && !stop_; ++i) {
          // One chunk per connection and round, so all floods advance together. A connection is
          // replaced when it never opened, has sent its total, or didn't take the whole chunk
          // within 50 ms; the order of the tests keeps a finished one from sending another chunk.
          bool again = fds[i] < 0 || sent[i] >= total || bench::SendToAll({fds[i]}, chunk_, 50) == 0;
          if (fds[i] >= 0 && !again) {
            sent[i] += chunk_.size();
            continue;
          }
          // Only connections that had opened are closed and counted, so failed connects appear in
          // neither figure.
          if (fds[i] >= 0) {
            ::close(fds[i]);
            (sent[i] >= total ? whole_ : cut_)++;
          }
          // Reconnects from `firstAddress` + i, which is the address client i had at first when
          // `perAddress` is 1, as it is for both users of this class.
          fds[i] = bench::ConnectMany(port, 1, 1, firstAddress + static_cast<int>(i))[0];
          sent[i] = 0;
          bench::SendToAll({fds[i]}, "GET /healthz HTTP/1.1\r\nHost: bench\r\n", 100);
        }
      }
      bench::CloseAll(fds);
    });
  }
  // Only stops and joins; the thread owns its descriptors and closes them as it ends.
  ~HeaderFlood() {
    stop_ = true;
    thread_.join();
  }
  // Can be called while the flood runs, because both counts are atomic. They are read one after
  // the other, so they need not belong to the same instant.
  std::string Text() const {
    return std::to_string(cut_.load()) + " floods cut short, " + std::to_string(whole_.load()) +
           " taken whole";
  }

 private:
  std::string chunk_;
  std::atomic<bool> stop_{false};
  std::atomic<long> cut_{0}, whole_{0};
  std::thread thread_;
};

// Logins of accounts bench0..benchN, sent at once; their answers are gathered on a thread.
class LoginFlood {
 public:
  // Connects and sends on the caller's thread, so every login has been sent, or given up after its
  // one-second wait, when the constructor returns. The 15 logins per address must agree with the
  // 15 that callers pass to `next`: 3,000 logins use 200 addresses.
  LoginFlood(int port, int count, int firstAddress) {
    fds_ = bench::ConnectMany(port, count, 15, firstAddress);  // under the 20 failures an address may have
    for (int i = 0; i < count; ++i)
      bench::SendToAll({fds_[i]}, bench::LoginRequest("bench" + std::to_string(i), "bench-password"), 1000);
    // Taken after the last send, so the reported seconds leave out connecting and sending.
    start_ = Clock::now();
    thread_ = std::thread([this] {
      // Gives up after 600 s; logins without an answer by then appear as "none".
      statuses_ = bench::CollectAnswers(fds_, 600);
      seconds_ = std::chrono::duration<double>(Clock::now() - start_).count();
    });
  }
  // Finish may have joined the thread already, and joining it twice would throw. Without Finish
  // this waits for the answers itself, as the thread has no stop flag.
  ~LoginFlood() {
    if (thread_.joinable()) thread_.join();
    bench::CloseAll(fds_);
  }
  // Waits for the thread, and only then reads the statuses and the time it wrote. Call it once at
  // most.
  std::string Finish() {
    thread_.join();
    std::string out = "logins answered in " + std::to_string(seconds_).substr(0, 5) + " s:";
    for (auto [status, n] : statuses_)
      out += " " + std::to_string(n) + " x " + (status ? std::to_string(status) : "none");
    return out;
  }

 private:
  std::vector<int> fds_;
  Clock::time_point start_;
  std::map<int, int> statuses_;
  double seconds_ = 0;
  std::thread thread_;
};

// False, after saying how it ended and what it last wrote, when the server is gone.
bool StillRunning(const Server& server, const std::filesystem::path& log) {
  int status = 0;
  // With WNOHANG, 0 means that the child has not ended. If it has, this call also reaps it, so its
  // pid must not be used afterwards.
  if (waitpid(server.pid, &status, WNOHANG) == 0) return true;
  std::printf("the server ended (%s %d); the end of its output:\n",
              WIFSIGNALED(status) ? "signal" : "exit code",
              WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Starts ten lines before the end: a log of 25 lines is printed from index 15.
  for (size_t i = lines.size() > 10 ? lines.size() - 10 : 0; i < lines.size(); ++i)
    std::printf("  %s\n", lines[i].c_str());
  return false;
}

// Prints one row for a phase. Both probe series run first, one after the other, and the memory is
// read after them, while the caller's attack is still in place. `note` is finished text, built
// before the first probe.
void Report(const Args& args, const Server& server, const std::string& phase, const std::string& note) {
  Probe health = Measure(server.port, "/healthz", args.probes, args.probeTimeout);
  // Half as many reads as for /healthz, as main's opening line also says.
  Probe board = Measure(server.port, "/v1/leaderboards/bench?limit=10", args.probes / 2, args.probeTimeout);
  std::printf("%-46s healthz %s; leaderboard %s; server resident %ld MiB, peak %ld MiB%s%s\n", phase.c_str(),
              health.Text().c_str(), board.Text().c_str(), StatusKb(server.pid, "VmRSS:") / 1024,
              StatusKb(server.pid, "VmHWM:") / 1024, note.empty() ? "" : "; ", note.c_str());
}

// Writing 5 to clear_refs makes Linux reset the process's peak resident size to its current one,
// so that VmHWM covers a single phase and not the whole run.
void ResetPeak(pid_t pid) {
  std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5";
}

}  // namespace

int main(int argc, char** argv) {
  if (bench::PrintedHelp(argc, argv, kUsage)) return 0;
  Args args;
  if (!Parse(argc, argv, args)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  setvbuf(stdout, nullptr, _IOLBF, 0);
  server::SetLogQuiet(true);
  // Both ends of every connection are file descriptors; the server inherits the limit.
  rlimit files{200000, 200000};
  if (setrlimit(RLIMIT_NOFILE, &files) != 0) {
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  auto dir =
      std::filesystem::temp_directory_path() / ("sortsmash-attack-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {  // the login flood's accounts, with one real hash shared by all
    auto store = server::SqliteStore::Open((dir / "bench.db").string());
    if (!store.ok()) return 1;
    std::string hash = *server::PasswordHasher().Hash("bench-password");
    for (int i = 0; i < args.logins; ++i) {
      std::string name = "bench" + std::to_string(i);
      store.value()->CreateAccount(
          {base::RandomHex(8), server::kDefaultTitleId, name, name + "@bench.example", hash, 0, "", ""});
    }
  }
  Server server = StartServer(args, dir / "bench.db", dir / "server.log");
  if (server.pid < 0) {
    std::fprintf(stderr, "http_attack_bench: %s did not start (see %s)\n", args.server.c_str(),
                 (dir / "server.log").c_str());
    return 1;
  }
  std::printf("server %s pid %d port %d; %u cores; probes: %d healthz and %d leaderboard reads per phase\n",
              args.server.c_str(), server.pid, server.port, std::thread::hardware_concurrency(), args.probes,
              args.probes / 2);
  int address = 0;  // every crowd from addresses of its own
  auto next = [&](int count, int perAddress) {
    int first = address;
    address += count / perAddress + 1;
    return first;
  };

  const std::vector<std::function<void()>> phases = {
      [&] { Report(args, server, "nothing else", ""); },
      [&] {
        auto fds =
            bench::ConnectMany(server.port, args.idle, args.perAddress, next(args.idle, args.perAddress));
        bench::SendToAll(fds, bench::GetRequest("/healthz"), 1000);
        auto answered = bench::CollectAnswers(fds, 30);
        Report(args, server, std::to_string(args.idle) + " idle keep-alive connections",
               std::to_string(answered[200]) + " of them answered once, " +
                   std::to_string(bench::CountHeld(fds)) + " held");
        bench::CloseAll(fds);
      },
      [&] {
        auto fds =
            bench::ConnectMany(server.port, args.idle, args.perAddress, next(args.idle, args.perAddress));
        Report(args, server, std::to_string(args.idle) + " connections that never send",
               std::to_string(bench::CountHeld(fds)) + " held");
        bench::CloseAll(fds);
      },
      [&] {
        Trickle slow(
            bench::ConnectMany(server.port, args.slow, args.perAddress, next(args.slow, args.perAddress)));
        Report(args, server, std::to_string(args.slow) + " headers trickled a line per 2 s",
               std::to_string(slow.held()) + " still open after the probes");
      },
      [&] {
        HeaderFlood flood(server.port, args.floods, 1, next(args.floods, 1));
        std::this_thread::sleep_for(std::chrono::seconds(1));
        Report(args, server, std::to_string(args.floods) + " floods of a million headers", flood.Text());
      },
      [&] {
        LoginFlood logins(server.port, args.logins, next(args.logins, 15));
        Report(args, server, std::to_string(args.logins) + " concurrent logins", "");
        std::printf("%-46s %s\n", "", logins.Finish().c_str());
      },
      [&] {
        auto idle =
            bench::ConnectMany(server.port, args.idle, args.perAddress, next(args.idle, args.perAddress));
        bench::SendToAll(idle, bench::GetRequest("/healthz"), 1000);
        bench::CollectAnswers(idle, 30);
        auto silent =
            bench::ConnectMany(server.port, args.idle, args.perAddress, next(args.idle, args.perAddress));
        Trickle slow(
            bench::ConnectMany(server.port, args.slow, args.perAddress, next(args.slow, args.perAddress)));
        HeaderFlood flood(server.port, args.floods, 1, next(args.floods, 1));
        LoginFlood logins(server.port, args.logins, next(args.logins, 15));
        Report(args, server, "all of the above at once", flood.Text());
        std::printf("%-46s %s\n", "", logins.Finish().c_str());
        bench::CloseAll(idle);
        bench::CloseAll(silent);
      },
      [&] {
        auto start = Clock::now();
        auto fds =
            bench::ConnectMany(server.port, args.held, args.perAddress, next(args.held, args.perAddress));
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        Report(args, server, std::to_string(args.held) + " idle connections",
               std::to_string(bench::CountHeld(fds)) + " held, opened in " +
                   std::to_string(seconds).substr(0, 4) + " s");
        bench::CloseAll(fds);
      },
  };
  for (const auto& phase : phases) {
    ResetPeak(server.pid);
    phase();
    if (!StillRunning(server, dir / "server.log")) return 1;
  }
  kill(server.pid, SIGTERM);
  waitpid(server.pid, nullptr, 0);
  std::filesystem::remove_all(dir);
  return 0;
}
