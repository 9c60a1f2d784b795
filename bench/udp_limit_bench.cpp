// The kernel's datagram rate through one core: an echo on one pinned core reads with recvmmsg and
// answers every datagram with sendmmsg, over loopback, while senders on the other cores keep a
// window of datagrams in flight each. What the echo core moves (in + out a second) is the most a
// room loop on one core could move at these sizes; rooms_load_bench states its figure as a share
// of it. Prints one JSON line per datagram size.
//   udp_limit_bench [--sizes 64,120,300] [--seconds 5] [--senders 3] [--window 256] [--batch 64]
//                   [--core C]
// --core picks the echo's core (default: the first this process may use); the senders run on the
// others (all of them when only one is given).
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_help.h"

namespace {

constexpr const char* kUsage =
    "usage: udp_limit_bench [--sizes 64,120,300] [--seconds 5] [--senders 3] [--window 256]\n"
    "                       [--batch 64] [--core C]\n"
    "Echoes datagrams through one pinned core with recvmmsg/sendmmsg over loopback and prints\n"
    "one JSON line per size: the datagrams a second that core moved in and out.\n";

struct Args {
  std::vector<int> sizes{64, 120, 300};
  double seconds = 5;
  int senders = 3;
  int window = 256;  // datagrams each sender keeps in flight
  int batch = 64;    // datagrams per recvmmsg/sendmmsg call
  int core = -1;
};

bool ParseArgs(int argc, char** argv, Args& a) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    const char* v = argv[i + 1];
    if (flag == "--sizes") {
      a.sizes.clear();
      for (const char* p = v; *p;) {
        a.sizes.push_back(std::atoi(p));
        p = std::strchr(p, ',');
        if (!p) break;
        ++p;
      }
    } else if (flag == "--seconds") {
      a.seconds = std::atof(v);
    } else if (flag == "--senders") {
      a.senders = std::atoi(v);
    } else if (flag == "--window") {
      a.window = std::atoi(v);
    } else if (flag == "--batch") {
      a.batch = std::atoi(v);
    } else if (flag == "--core") {
      a.core = std::atoi(v);
    } else {
      std::fprintf(stderr, "udp_limit_bench: unknown flag %s\n%s", flag.c_str(), kUsage);
      return false;
    }
  }
  a.batch = std::clamp(a.batch, 1, 1024);
  a.window = std::max(1, a.window);
  a.senders = std::max(1, a.senders);
  for (int s : a.sizes)
    if (s < 1 || s > 65000) return false;
  return !a.sizes.empty() && a.seconds > 0;
}

std::vector<int> UsableCoreList() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cores;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return cores;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &set)) cores.push_back(c);
  return cores;
}

void PinTo(const std::vector<int>& cores) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int c : cores) CPU_SET(c, &set);
  pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

int BoundSocket(uint16_t& port) {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  int buffer = 8 * 1024 * 1024;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

// Buffers for one batch of datagrams, each with its own address.
struct Batch {
  Batch(int count, int bytes) : data(size_t(count) * size_t(bytes)), iov(count), addr(count), msgs(count) {
    for (int i = 0; i < count; ++i) {
      iov[i] = {&data[size_t(i) * size_t(bytes)], size_t(bytes)};
      msgs[i].msg_hdr.msg_iov = &iov[i];
      msgs[i].msg_hdr.msg_iovlen = 1;
      msgs[i].msg_hdr.msg_name = &addr[i];
      msgs[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
    }
  }
  void Reset(int bytes) {
    for (size_t i = 0; i < msgs.size(); ++i) {
      iov[i].iov_len = size_t(bytes);
      msgs[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
    }
  }
  std::vector<char> data;
  std::vector<iovec> iov;
  std::vector<sockaddr_in> addr;
  std::vector<mmsghdr> msgs;
};

struct EchoResult {
  uint64_t in = 0, out = 0;
  double seconds = 0, cpuSeconds = 0;
};

// Echoes until `stop`; counts only inside [measureFrom, measureTo).
void Echo(int fd, int batchSize, int bytes, const std::atomic<bool>& measuring, const std::atomic<bool>& stop,
          EchoResult& result) {
  Batch batch(batchSize, bytes);
  bool counting = false;
  auto from = std::chrono::steady_clock::now();
  double cpuFrom = 0;
  uint64_t in = 0, out = 0;
  while (!stop) {
    if (measuring != counting) {
      counting = measuring;
      if (counting) {
        from = std::chrono::steady_clock::now();
        cpuFrom = ThreadCpuSeconds();
        in = out = 0;
      } else {
        result = {in, out, std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count(),
                  ThreadCpuSeconds() - cpuFrom};
      }
    }
    batch.Reset(bytes);
    timespec wait{0, 10'000'000};
    int got = recvmmsg(fd, batch.msgs.data(), unsigned(batchSize), MSG_WAITFORONE, &wait);
    if (got <= 0) continue;
    for (int i = 0; i < got; ++i) batch.iov[i].iov_len = batch.msgs[i].msg_len;
    int sent = 0;
    while (sent < got) {
      int n = sendmmsg(fd, batch.msgs.data() + sent, unsigned(got - sent), 0);
      if (n <= 0) break;
      sent += n;
    }
    in += uint64_t(got);
    out += uint64_t(sent);
  }
}

// Keeps `window` datagrams in flight to the echo: every answer read lets one more go. A window
// lost to a full queue is sent again after a quiet 20 ms.
void Send(uint16_t echoPort, int window, int batchSize, int bytes, const std::atomic<bool>& stop) {
  uint16_t ownPort = 0;
  int fd = BoundSocket(ownPort);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(echoPort);
  Batch out(batchSize, bytes), in(batchSize, bytes);
  std::memset(out.data.data(), 0x5A, out.data.size());
  for (auto& a : out.addr) a = to;
  int inFlight = 0;
  while (!stop) {
    while (inFlight < window) {
      int n = std::min(batchSize, window - inFlight);
      int sent = sendmmsg(fd, out.msgs.data(), unsigned(n), 0);
      if (sent <= 0) break;
      inFlight += sent;
    }
    in.Reset(bytes);
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) {
      inFlight = 0;  // lost; start the window again
      continue;
    }
    int got = recvmmsg(fd, in.msgs.data(), unsigned(batchSize), MSG_DONTWAIT, nullptr);
    if (got > 0) inFlight = std::max(0, inFlight - got);
  }
  close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  if (bench::PrintedHelp(argc, argv, kUsage)) return 0;
  Args args;
  if (!ParseArgs(argc, argv, args)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::vector<int> cores = UsableCoreList();
  if (cores.empty()) cores.push_back(0);
  int echoCore = args.core >= 0 ? args.core : cores.front();
  std::vector<int> senderCores;
  for (int c : cores)
    if (c != echoCore) senderCores.push_back(c);
  if (senderCores.empty()) senderCores = cores;

  for (int bytes : args.sizes) {
    uint16_t port = 0;
    int fd = BoundSocket(port);
    std::atomic<bool> measuring{false}, stop{false};
    EchoResult result;
    std::thread echo([&] {
      PinTo({echoCore});
      Echo(fd, args.batch, bytes, measuring, stop, result);
    });
    std::vector<std::thread> senders;
    for (int s = 0; s < args.senders; ++s)
      senders.emplace_back([&] {
        PinTo(senderCores);
        Send(port, args.window, args.batch, bytes, stop);
      });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // warm-up
    measuring = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(args.seconds));
    measuring = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the echo notes its figures
    stop = true;
    for (auto& t : senders) t.join();
    echo.join();
    close(fd);
    double s = std::max(result.seconds, 1e-9);
    std::printf(
        "{\"bench\":\"udp_limit\",\"bytes\":%d,\"core\":%d,\"senders\":%d,\"window\":%d,\"batch\":%d,"
        "\"datagrams_in_per_s\":%.0f,\"datagrams_out_per_s\":%.0f,\"datagrams_per_s\":%.0f,"
        "\"echo_cpu_percent_of_one_core\":%.1f}\n",
        bytes, echoCore, args.senders, args.window, args.batch, double(result.in) / s, double(result.out) / s,
        double(result.in + result.out) / s, 100.0 * result.cpuSeconds / s);
    std::fflush(stdout);
  }
  return 0;
}
