// Request counters and latency histograms by route, written out in the Prometheus text format.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace server {

// What the transport did with connections, for /metrics and for tests that check a limit held.
struct ConnectionStats {
  std::atomic<int64_t> open{0};
  std::atomic<uint64_t> accepted{0};
  std::atomic<uint64_t> refusedPerAddress{0}, refusedLimit{0};
  std::atomic<uint64_t> idleTimeouts{0}, headerTimeouts{0}, bodyTimeouts{0}, writeTimeouts{0};
  std::atomic<uint64_t> handshakeFailures{0};
  std::atomic<uint64_t> handshakesRefused{
      0};  // TLS connections closed at once: too many handshakes under way from their address
  std::atomic<uint64_t> handshakesReplaced{0};  // the oldest handshake closed for a newcomer's
  std::atomic<uint64_t> headerTooLarge{0}, bodyTooLarge{0}, malformed{0};
};

class HttpMetrics {
 public:
  static constexpr std::array<double, 11> kBuckets = {0.001, 0.005, 0.01, 0.025, 0.05, 0.1,
                                                      0.25,  0.5,   1.0,  2.5,   5.0};

  // `route` is the route's pattern, never the raw path, so a board name cannot add series.
  void Record(const std::string& route, int status, double seconds);
  // The request families; the caller appends the service gauges.
  std::string Render() const;

  ConnectionStats connections;

 private:
  struct Route {
    std::map<int, uint64_t> byStatus;
    uint64_t errors = 0;
    std::array<uint64_t, kBuckets.size()> buckets{};
    uint64_t count = 0;
    double sum = 0;
  };
  mutable std::mutex mutex_;
  std::map<std::string, Route> routes_;
};

}  // namespace server
