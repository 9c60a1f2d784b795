// Load generator for the room service: N simulated players in rooms of 5 on loopback with the
// game's call profile, against a server in a child process. Prints one JSON line.
//   rooms_load_bench --players 2000 [--server-threads 1] [--threads 8] [--server-hosts H]
//                    [--warmup 2] [--measure 20] [--servers K]
// The server runs T loop threads pinned to T of the cores this process may use (T = 1: one core),
// the generator on the others. A load is held when every player is connected, every copy is
// delivered and p99 <= 50 ms; players_per_server_core is the players over the server cores.
// With --servers K, K server processes of T threads each share one lobby in a redis-server this
// bench starts (on the generator's cores): each room is created through one process and joined
// through the next, which sends its players on to the room's host.
// Every player signs in and logs in at the server's HTTP service before the timed window and says
// Hello with its session ticket, as the game does (signin_s: how long the logins took).
#include <dirent.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/secret_text.h"
#include "bench/bench_help.h"
#include "bench/rooms_load/load_accounts.h"
#include "bench/rooms_load/load_players.h"
#include "protocol/enet_library.h"
#include "server/accounts/ended_tickets.h"
#include "server/accounts/password_hasher.h"
#include "server/http/http_server.h"
#include "server/log/server_log.h"
#include "server/rooms/room_server.h"

namespace {

struct Args {
  int players = 500;
  int threads = 0;        // 0: by machine
  int serverHosts = 0;    // 0: as many as the 4,095-peer limit needs
  int serverThreads = 1;  // per server process
  int servers = 1;        // server processes; more than one share a lobby in Redis
  double warmup = 2;
  double measure = 20;
  int serverPassUs = -1;  // server loop settings, for finding its best
  int serverRounds = -1;
  int serverSocketKb = -1;
  int nice = 0;
  int playersPerSocket =
      500;                   // scheduling niceness of the server and the generator (negative: before others)
  double datagramLimit = 0;  // udp_limit_bench's datagrams_per_s for one core; 0: not known
};

bool ParseArgs(int argc, char** argv, Args& a) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    double v = std::atof(argv[i + 1]);
    if (flag == "--players")
      a.players = int(v);
    else if (flag == "--threads")
      a.threads = int(v);
    else if (flag == "--server-threads")
      a.serverThreads = int(v);
    else if (flag == "--servers")
      a.servers = int(v);
    else if (flag == "--server-hosts")
      a.serverHosts = int(v);
    else if (flag == "--warmup")
      a.warmup = v;
    else if (flag == "--measure")
      a.measure = v;
    else if (flag == "--server-pass-us")
      a.serverPassUs = int(v);
    else if (flag == "--players-per-socket")
      a.playersPerSocket = int(v);
    else if (flag == "--nice")
      a.nice = int(v);
    else if (flag == "--server-socket-kb")
      a.serverSocketKb = int(v);
    else if (flag == "--server-rounds")
      a.serverRounds = int(v);
    else if (flag == "--datagram-limit")
      a.datagramLimit = v;
    else
      return false;
  }
  return a.players >= 5 && a.serverThreads >= 1 && a.servers >= 1 && a.servers <= 64;
}

std::vector<int> AllowedCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cpus;
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &set)) cpus.push_back(c);
  return cpus;
}

// Busy jiffies per CPU from /proc/stat.
std::map<int, double> BusyJiffies() {
  std::map<int, double> busy;
  std::ifstream stat("/proc/stat");
  std::string line;
  while (std::getline(stat, line)) {
    if (line.rfind("cpu", 0) != 0 || line.size() < 4 || !std::isdigit(static_cast<unsigned char>(line[3])))
      continue;
    std::istringstream in(line.substr(3));
    int cpu = 0;
    double user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0;
    in >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq;
    busy[cpu] = user + nice + system + irq + softirq;
  }
  return busy;
}

// The allowed CPUs, least busy first over a short look: on a shared machine the server gets the
// cores that others' work leaves most free.
std::vector<int> CpusByIdleness(std::vector<int> cpus) {
  std::map<int, double> before = BusyJiffies();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::map<int, double> after = BusyJiffies();
  std::stable_sort(cpus.begin(), cpus.end(),
                   [&](int a, int b) { return after[a] - before[a] < after[b] - before[b]; });
  return cpus;
}

void PinTo(const std::vector<int>& cpus) {
  if (cpus.empty()) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int c : cpus) CPU_SET(c, &set);
  sched_setaffinity(0, sizeof set, &set);
}

// Each of the server's loop threads (every thread but this one) to a core of its own.
void PinLoopThreads(const std::vector<int>& cpus) {
  if (cpus.empty()) return;
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return;
  size_t next = 0;
  pid_t self = getpid();
  while (dirent* e = readdir(dir)) {
    pid_t tid = std::atoi(e->d_name);
    if (tid <= 0 || tid == self) continue;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpus[next++ % cpus.size()], &set);
    sched_setaffinity(tid, sizeof set, &set);
  }
  closedir(dir);
}

// The server's counters as one text line: sent, received, unreadable, errors, kernel drops, strays.
std::string CountersLine(const rooms::RoomServer& server) {
  rooms::RoomServerCounters c = server.counters();
  return std::to_string(c.datagramsSent) + " " + std::to_string(c.datagramsReceived) + " " +
         std::to_string(c.unreadableDatagrams) + " " + std::to_string(c.serviceErrors) + " " +
         std::to_string(c.socketDrops) + " " +
         std::to_string(c.unknownSenderDatagrams + c.misbehavingSenderDatagrams) + "\n";
}

struct CounterSample {
  double sent = 0, received = 0, unreadable = 0, errors = 0, drops = 0, strays = 0;
};
CounterSample ReadCounters(int fd) {
  CounterSample c;
  char buf[256] = {};
  size_t n = 0;
  while (n + 1 < sizeof buf) {  // one line
    ssize_t got = read(fd, buf + n, 1);
    if (got <= 0 || buf[n] == '\n') break;
    ++n;
  }
  std::sscanf(buf, "%lf %lf %lf %lf %lf %lf", &c.sent, &c.received, &c.unreadable, &c.errors, &c.drops,
              &c.strays);
  return c;
}

// The server runs in its own process so that its CPU and memory are its own.
// SIGUSR1 asks it for its counters, SIGTERM stops it; both answer on the pipe.
// Its accounts are a SQLite file of its own in `accountsDir`, signed with the key all processes
// share (`accountsDir`/signin.key), so that a ticket from one process's login is good at all.
pid_t StartServer(const Args& args, int hosts, const std::vector<int>& cpus, const std::string& redisUrl,
                  const std::string& accountsDir, int index, uint16_t& httpPort, std::vector<uint16_t>& ports,
                  int& countersFd) {
  int toParent[2];
  if (pipe(toParent) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(toParent[0]);
    PinTo(cpus);
    rooms::RoomServerOptions o;
    o.bindAddress = "127.0.0.1";
    o.port = 0;
    o.threads = args.serverThreads;
    o.hostCount = hosts;
    o.pollTimeoutMs = 1;
    if (args.serverPassUs >= 0) o.busyPassIntervalUs = args.serverPassUs;
    if (args.serverRounds >= 0) o.maxServiceRoundsPerPass = args.serverRounds;
    if (args.serverSocketKb > 0) o.socketBufferBytes = args.serverSocketKb * 1024;
    o.lobby.redisUrl = redisUrl;
    o.lobby.serverId = "load-" + std::to_string(index);
    server::SetLogQuiet(true);
    server::HttpServerOptions h;
    h.host = "127.0.0.1";
    h.port = 0;
    h.dbPath = accountsDir + "/accounts-" + std::to_string(index) + ".db";
    h.signInKeyFile = accountsDir + "/signin.key";
    h.redisUrl = redisUrl;
    // The logins are over before the window opens; their hashes' cost is not what is measured.
    h.hashParams = server::HashParams::ForTestsOnly();
    h.hashThreads = 1;
    h.httpThreads = 1;
    h.adminListen.clear();
    server::HttpServer http(h);
    if (base::Status s = http.Start(); !s.ok()) {
      std::fprintf(stderr, "server %d: accounts: %s\n", index, s.message.c_str());
      _exit(1);
    }
    // Players show their accounts' session tickets, as the game's do.
    o.service.ticketKey = http.sessionTicketKey();
    o.service.endedTickets = http.endedTickets();
    o.service.log = [index](std::string_view line) {
      if (line.find("level=info") != std::string_view::npos)
        return;  // a line per join would drown the figures
      std::fprintf(stderr, "server %d: %.*s\n", index, int(line.size()), line.data());
    };
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGUSR1);
    sigprocmask(SIG_BLOCK, &set, nullptr);  // before the loop threads start, so none takes them
    rooms::RoomServer server(o);
    std::string error;
    if (!server.Start(&error)) {
      std::fprintf(stderr, "server %d: %s\n", index, error.c_str());
      _exit(1);
    }
    PinLoopThreads(cpus);
    std::string line = std::to_string(http.port()) + " ";  // the HTTP port first, then the rooms'
    for (uint16_t p : server.ports()) line += std::to_string(p) + " ";
    line += "\n";
    if (write(toParent[1], line.data(), line.size()) < 0) _exit(1);
    for (;;) {
      int sig = 0;
      sigwait(&set, &sig);
      std::string counters = CountersLine(server);
      if (write(toParent[1], counters.data(), counters.size()) < 0) break;
      if (sig == SIGTERM) break;
    }
    server.Stop();
    http.Stop();
    _exit(0);
  }
  close(toParent[1]);
  char buf[1024] = {};
  size_t n = 0;
  while (n + 1 < sizeof buf) {  // the ports line
    ssize_t got = read(toParent[0], buf + n, 1);
    if (got <= 0) return -1;
    if (buf[n++] == '\n') break;
  }
  countersFd = toParent[0];
  std::istringstream in(buf);
  int port = 0;
  if (in >> port) httpPort = uint16_t(port);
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

// Times the server's threads were taken off their core for another runnable thread: how much
// else was running on the server's cores.
double InvoluntarySwitches(pid_t pid) {
  double total = 0;
  DIR* dir = opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
  if (!dir) return 0;
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream status("/proc/" + std::to_string(pid) + "/task/" + e->d_name + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) total += std::atof(line.c_str() + 27);
  }
  closedir(dir);
  return total;
}

double ProcessMemoryMb(pid_t pid, const char* key) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::strlen(key)) / 1024.0;
  return 0;
}

std::string FindProgram(const char* name) {
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  path += ":/usr/bin:/usr/sbin:/usr/local/bin";
  std::istringstream dirs(path);
  for (std::string dir; std::getline(dirs, dir, ':');) {
    std::string candidate = dir + "/" + name;
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// A TCP port on 127.0.0.1 that nothing listens on now.
uint16_t FreeTcpPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  uint16_t port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0)
    port = ntohs(a.sin_port);
  close(fd);
  return port;
}

bool Accepts(uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

// The cluster's lobby: a redis-server of its own on a free port, nothing kept on disk, pinned to
// the generator's cores. Stopped by its PID.
struct RedisChild {
  pid_t pid = -1;
  uint16_t port = 0;
  std::string dir;
};

bool StartRedis(const std::string& program, const std::vector<int>& cpus, RedisChild& redis) {
  char dir[] = "/tmp/rooms-load-redis-XXXXXX";
  if (!mkdtemp(dir)) return false;
  redis.dir = dir;
  redis.port = FreeTcpPort();
  std::string port = std::to_string(redis.port);
  redis.pid = fork();
  if (redis.pid == 0) {
    PinTo(cpus);
    dup2(2, 1);  // its log to stderr: stdout is the JSON line's
    // Key expiry events tell every process when another's rooms are gone.
    execl(program.c_str(), program.c_str(), "--port", port.c_str(), "--bind", "127.0.0.1", "--save", "",
          "--appendonly", "no", "--dir", dir, "--notify-keyspace-events", "Ex", "--loglevel", "warning",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  if (redis.pid < 0) return false;
  for (int i = 0; i < 500; ++i) {  // up to 5 s
    if (Accepts(redis.port)) return true;
    if (waitpid(redis.pid, nullptr, WNOHANG) == redis.pid) {
      redis.pid = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void StopRedis(RedisChild& redis) {
  if (redis.pid > 0) {
    kill(redis.pid, SIGTERM);
    waitpid(redis.pid, nullptr, 0);
    redis.pid = -1;
  }
  if (!redis.dir.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(redis.dir, ignored);
  }
}

std::string JsonList(const std::vector<double>& values, int decimals) {
  std::string out = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    char text[48];
    std::snprintf(text, sizeof text, "%s%.*f", i ? "," : "", decimals, values[i]);
    out += text;
  }
  return out + "]";
}

double LoadAverage() {
  double load = 0;
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = 0;
    std::fclose(f);
  }
  return load;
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
    "usage: rooms_load_bench [--players N>=5] [--server-threads T] [--servers K] [--threads G]\n"
    "                        [--server-hosts H] [--warmup S] [--measure S] [--nice N]\n"
    "                        [--players-per-socket P] [--datagram-limit D]\n"
    "  N simulated players in rooms of 5 on loopback with the game's call profile, against a server in a\n"
    "  child process; prints one JSON line. Held when every player is connected, every copy is\n"
    "  delivered and p99 <= 50 ms.\n"
    "  --servers K: K server processes of T threads each (K x T cores), sharing one lobby in a\n"
    "  redis-server the bench starts on a free port (skipped, saying so, if it is not installed); each\n"
    "  room is created through one process and joined through the next, which sends its players on\n"
    "  to the room's host.\n"
    "  Every player first signs in and logs in at the first process's HTTP service (outside the timed\n"
    "  window; signin_s) and says Hello with its session ticket.\n"
    "  --datagram-limit D: udp_limit_bench's datagrams_per_s through one core, measured on the same\n"
    "  cores just before; the line then gives the servers' datagrams (in + out) as a share of D per\n"
    "  server core (datagrams_per_s_share_of_limit).\n";

namespace {

struct ServerChild {
  pid_t pid = -1;
  uint16_t httpPort = 0;
  int countersFd = -1;
  std::vector<uint16_t> ports;
  std::vector<int> cpus;
  double baselineMb = 0;
  double cpu0 = 0, cpu1 = 0, switches0 = 0, switches1 = 0, rssMb = 0, peakMb = 0;
  CounterSample c0, c1;
};

// After a failed start: every child that runs, at once.
void StopAll(std::vector<ServerChild>& children, RedisChild& redis) {
  for (ServerChild& child : children) {
    if (child.pid <= 0) continue;
    kill(child.pid, SIGKILL);
    waitpid(child.pid, nullptr, 0);
  }
  StopRedis(redis);
}

}  // namespace

int main(int argc, char** argv) {
  if (bench::PrintedHelp(argc, argv, kUsage)) return 0;
  Args args;
  if (!ParseArgs(argc, argv, args)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  int rooms = args.players / 5;
  int players = rooms * 5;
  int serverThreads = args.serverThreads;
  int servers = args.servers;
  int serverCores = servers * serverThreads;
  bool cluster = servers > 1;
  std::string redisProgram;
  if (cluster) {
    redisProgram = FindProgram("redis-server");
    if (redisProgram.empty()) {
      std::fprintf(stderr,
                   "rooms_load_bench: --servers %d needs redis-server, which is not installed "
                   "(scripts/bootstrap installs it); skipped\n",
                   servers);
      std::printf("{\"skipped\":\"redis-server is not installed\"}\n");
      return 0;
    }
  }
  // Every shard needs hosts enough for its share of the players (ENet: 4,095 peers a host). In a
  // cluster a process also holds, for a moment, the joiners of the next process's rooms before
  // it sends them on: up to twice its share.
  int peersPerShard = (cluster ? 2 : 1) * players / serverCores;
  int hostsPerShard = (peersPerShard + 3499) / 3500;
  int hosts = args.serverHosts > 0 ? args.serverHosts : serverThreads * std::max(1, hostsPerShard);
  if (args.nice != 0 && setpriority(PRIO_PROCESS, 0, args.nice) != 0)
    std::fprintf(stderr, "rooms_load_bench: cannot set niceness %d\n", args.nice);
  std::vector<int> cpus = CpusByIdleness(AllowedCpus());
  std::vector<int> serverCpus, generatorCpus;
  if (int(cpus.size()) > serverCores) {
    serverCpus.assign(cpus.begin(), cpus.begin() + serverCores);
    generatorCpus.assign(cpus.begin() + serverCores, cpus.end());
  }
  unsigned cores = generatorCpus.empty() ? std::max(2u, std::thread::hardware_concurrency()) - 1
                                         : unsigned(generatorCpus.size());
  int threads = args.threads > 0 ? args.threads : int(std::min<unsigned>(cores, 12));
  threads = std::clamp(threads, 1, rooms);

  RedisChild redis;
  std::string redisUrl;
  if (cluster) {
    if (!StartRedis(redisProgram, generatorCpus, redis)) {
      std::fprintf(stderr, "rooms_load_bench: redis-server did not start on port %u\n", unsigned(redis.port));
      StopRedis(redis);
      return 1;
    }
    redisUrl = "redis://127.0.0.1:" + std::to_string(redis.port);
  }
  // The processes' accounts, and the sign-in key they share, in a directory of this run's.
  std::string accountsDir =
      (std::filesystem::temp_directory_path() / ("rooms-load-" + std::to_string(getpid()))).string();
  std::filesystem::remove_all(accountsDir);
  std::filesystem::create_directories(accountsDir);
  {
    std::ofstream key(accountsDir + "/signin.key");
    key << base::RandomHex(32) << "\n";
  }
  std::filesystem::permissions(accountsDir + "/signin.key", std::filesystem::perms::owner_read);
  // Each process on cores of its own, all before any thread of ours.
  std::vector<ServerChild> children(servers);
  bool started = true;
  for (int i = 0; i < servers; ++i) {
    ServerChild& child = children[i];
    if (!serverCpus.empty())
      child.cpus.assign(serverCpus.begin() + i * serverThreads, serverCpus.begin() + (i + 1) * serverThreads);
    child.pid = StartServer(args, hosts, child.cpus, redisUrl, accountsDir, i, child.httpPort, child.ports,
                            child.countersFd);
    if (child.pid <= 0 || child.ports.empty()) started = false;
  }
  PinTo(generatorCpus);
  if (!started) {
    std::fprintf(stderr, "rooms_load_bench: a server did not start\n");
    StopAll(children, redis);
    return 1;
  }
  if (cluster) std::this_thread::sleep_for(std::chrono::milliseconds(500));  // each process meets the lobby

  // Every player signs in and logs in at the first process's HTTP service, as a player does,
  // before any of them connects: outside the timed window (signin_s says how long it took).
  std::vector<std::string> names;
  for (int r = 0; r < rooms; ++r)
    for (int seat = 0; seat < 5; ++seat) names.push_back(rooms_load::PlayerName(r, seat));
  double signInStart = rooms_load::Now();
  std::string signInError;
  std::vector<std::string> tickets = rooms_load::LogPlayersIn(children[0].httpPort, names, 8, signInError);
  double signInSeconds = rooms_load::Now() - signInStart;
  if (tickets.empty()) {
    std::fprintf(stderr, "rooms_load_bench: a player could not log in: %s\n", signInError.c_str());
    StopAll(children, redis);
    std::filesystem::remove_all(accountsDir);
    return 1;
  }
  for (ServerChild& child : children) child.baselineMb = ProcessMemoryMb(child.pid, "VmRSS:");
  if (!rooms::AcquireEnet()) {
    StopAll(children, redis);
    return 1;
  }

  rooms_load::LoadPlan plan;
  plan.serverPorts = children[0].ports;
  if (cluster)
    for (const ServerChild& child : children) plan.processPorts.push_back(child.ports);
  plan.tickets = std::move(tickets);
  plan.warmupSeconds = args.warmup;
  plan.playersPerSocket = args.playersPerSocket;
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
  double redisCpu0 = cluster ? ProcessCpuSeconds(redis.pid) : 0;
  for (ServerChild& child : children) {
    child.cpu0 = ProcessCpuSeconds(child.pid);
    child.switches0 = InvoluntarySwitches(child.pid);
  }
  double load0 = LoadAverage();
  for (ServerChild& child : children) kill(child.pid, SIGUSR1);
  for (ServerChild& child : children) child.c0 = ReadCounters(child.countersFd);
  SleepUntil(windowEnd);
  for (ServerChild& child : children) {
    child.cpu1 = ProcessCpuSeconds(child.pid);
    child.switches1 = InvoluntarySwitches(child.pid);
  }
  double redisCpu1 = cluster ? ProcessCpuSeconds(redis.pid) : 0;
  double load1 = LoadAverage();
  for (ServerChild& child : children) kill(child.pid, SIGUSR1);
  for (ServerChild& child : children) {
    child.c1 = ReadCounters(child.countersFd);
    child.rssMb = ProcessMemoryMb(child.pid, "VmRSS:");
    child.peakMb = ProcessMemoryMb(child.pid, "VmHWM:");
  }
  for (auto& w : workers) w.join();
  for (ServerChild& child : children) kill(child.pid, SIGTERM);
  for (ServerChild& child : children) {
    ReadCounters(child.countersFd);
    waitpid(child.pid, nullptr, 0);
    close(child.countersFd);
  }
  StopRedis(redis);
  rooms::ReleaseEnet();
  std::filesystem::remove_all(accountsDir);

  rooms_load::LoadResult total;
  std::vector<float> rtts;
  double generatorCpu = 0;
  for (auto& r : results) {
    total.connected += r.connected;
    total.joined += r.joined;
    total.sentInWindow += r.sentInWindow;
    total.expectedCopies += r.expectedCopies;
    total.deliveredCopies += r.deliveredCopies;
    total.moves += r.moves;
    total.createdRooms += r.createdRooms;
    total.redirects += r.redirects;
    total.createRefusals += r.createRefusals;
    total.joinRefusals += r.joinRefusals;
    total.joinRetries += r.joinRetries;
    generatorCpu += r.cpuSeconds;
    rtts.insert(rtts.end(), r.roundTripsMs.begin(), r.roundTripsMs.end());
  }
  // The servers' figures, summed over the processes and by process.
  CounterSample sum0, sum1;
  double cpu = 0, switches = 0, rssMb = 0, peakMb = 0, baselineMb = 0;
  std::vector<double> cpuByProcess, dropsByProcess;
  for (const ServerChild& child : children) {
    double percent = 100.0 * (child.cpu1 - child.cpu0) / args.measure;
    cpuByProcess.push_back(percent);
    dropsByProcess.push_back(child.c1.drops);
    cpu += percent;
    switches += child.switches1 - child.switches0;
    rssMb += child.rssMb;
    peakMb += child.peakMb;
    baselineMb += child.baselineMb;
    sum0.sent += child.c0.sent;
    sum0.received += child.c0.received;
    sum1.sent += child.c1.sent;
    sum1.received += child.c1.received;
    sum1.unreadable += child.c1.unreadable;
    sum1.errors += child.c1.errors;
    sum1.strays += child.c1.strays;
    sum1.drops += child.c1.drops;
    sum0.drops += child.c0.drops;
  }
  double p50 = Percentile(rtts, 0.50), p95 = Percentile(rtts, 0.95), p99 = Percentile(rtts, 0.99);
  double generatorWall = args.warmup + args.measure + plan.drainSeconds;
  std::string cpuList, cpusByProcess;
  for (const ServerChild& child : children) {
    std::string list;
    for (int c : child.cpus) list += (list.empty() ? "" : ",") + std::to_string(c);
    cpuList += (cpuList.empty() || list.empty() ? "" : ",") + list;
    cpusByProcess += std::string(cpusByProcess.empty() ? "" : ",") + "\"" + list + "\"";
  }
  double datagramsPerS = ((sum1.sent - sum0.sent) + (sum1.received - sum0.received)) / args.measure;
  std::string shareOfLimit = "null";
  if (args.datagramLimit > 0) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", datagramsPerS / (args.datagramLimit * serverCores));
    shareOfLimit = text;
  }
  bool held = total.connected == players && total.joined == players &&
              total.deliveredCopies == total.expectedCopies && p99 <= 50.0;
  int createFailures = rooms - total.createdRooms;
  int joinFailures = (players - rooms) - (total.joined - total.createdRooms);
  std::printf(
      "{\"players_requested\":%d,\"players_connected\":%d,\"players_in_rooms\":%d,\"rooms\":%d,"
      "\"server_threads\":%d,\"server_cpus\":\"%s\",\"players_per_server_core\":%.0f,"
      "\"server_hosts\":%d,\"moves\":%d,\"generator_threads\":%d,\"calls_sent_per_s\":%.1f,\"copies_expected_"
      "per_s\":%.1f,"
      "\"copies_delivered_per_s\":%.1f,\"rtt_ms\":{\"p50\":%.2f,\"p95\":%.2f,\"p99\":%.2f},"
      "\"server_cpu_percent_of_one_core\":%.1f,\"server_datagrams_out_per_s\":%.0f,"
      "\"server_datagrams_in_per_s\":%.0f,\"datagrams_per_s_share_of_limit\":%s,\"unreadable_datagrams\":%."
      "0f,\"service_errors\":%.0f,"
      "\"server_socket_drops\":%.0f,\"stray_datagrams\":%.0f,"
      "\"server_preempted_per_s\":%.0f,\"machine_load_average\":%.1f,\"nice\":%d,\"players_per_generator_"
      "socket\":%d,"
      "\"server_rss_mb\":%.1f,\"server_peak_rss_mb\":%.1f,"
      "\"server_mb_per_room\":%.4f,\"generator_cpu_cores\":%.2f,"
      "\"servers\":%d,\"threads_per_server\":%d,\"server_cores\":%d,\"server_cpus_by_process\":[%s],"
      "\"server_cpu_percent_by_process\":%s,\"server_socket_drops_by_process\":%s,\"server_socket_drops_in_"
      "window\":%.0f,"
      "\"copies_expected\":%llu,\"copies_delivered\":%llu,\"redirects_followed\":%d,"
      "\"create_failures\":%d,\"join_failures\":%d,\"create_refusals\":%d,\"join_refusals\":%d,"
      "\"join_retries\":%d,\"redis_cpu_percent_of_one_core\":%.1f,\"machine_load_average_end\":%.1f,"
      "\"signin_s\":%.2f,\"held\":%s}\n",
      args.players, total.connected, total.joined, rooms, serverThreads, cpuList.c_str(),
      double(total.joined) / serverCores, hosts, total.moves, threads, total.sentInWindow / args.measure,
      total.expectedCopies / args.measure, total.deliveredCopies / args.measure, p50, p95, p99, cpu,
      (sum1.sent - sum0.sent) / args.measure, (sum1.received - sum0.received) / args.measure,
      shareOfLimit.c_str(), sum1.unreadable, sum1.errors, sum1.drops, sum1.strays, switches / args.measure,
      load0, args.nice, args.playersPerSocket, rssMb, peakMb, (rssMb - baselineMb) / std::max(1, rooms),
      generatorCpu / generatorWall, servers, serverThreads, serverCores, cpusByProcess.c_str(),
      JsonList(cpuByProcess, 1).c_str(), JsonList(dropsByProcess, 0).c_str(), sum1.drops - sum0.drops,
      static_cast<unsigned long long>(total.expectedCopies),
      static_cast<unsigned long long>(total.deliveredCopies), total.redirects, createFailures, joinFailures,
      total.createRefusals, total.joinRefusals, total.joinRetries,
      cluster ? 100.0 * (redisCpu1 - redisCpu0) / args.measure : 0.0, load1, signInSeconds,
      held ? "true" : "false");
  return 0;
}
