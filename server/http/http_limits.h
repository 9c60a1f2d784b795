// What one client may take of the HTTP service: header size and count, how long each phase of a
// request may last, and how many connections it may hold. Each limit closes the connection of the
// client that exceeds it, so that no client can hold up the answers to others.
#pragma once

#include <chrono>
#include <cstddef>

namespace server {

inline constexpr size_t kMaxBodyBytes = 16 * 1024;

struct HttpLimits {
  size_t maxHeaderBytes = 8 * 1024;  // the request line and every header field together (431 beyond)
  size_t maxHeaderFields = 64;       // header fields in one request (431 beyond)
  // Waiting for the first byte of a request, on a new connection or between keep-alive requests.
  std::chrono::milliseconds idleTimeout{30000};
  // From a request's first byte to the end of its header, however slowly it trickles in; also
  // bounds the TLS handshake.
  std::chrono::milliseconds headerTimeout{5000};
  std::chrono::milliseconds bodyTimeout{5000};   // from the end of the header to the end of the body
  std::chrono::milliseconds writeTimeout{5000};  // for the whole answer to be taken by the client
  size_t maxConnections = 20000;                 // open at once; more are closed as they arrive
  size_t maxConnectionsPerAddress = 64;          // open at once from one client IP address
  // TLS handshakes under way at once, in total and from one address: each holds tens of kilobytes
  // of the TLS library's state until it ends, so a crowd that starts handshakes and never finishes
  // them is turned away as it arrives instead of filling memory (a real handshake takes
  // milliseconds, so these limits are seldom near).
  size_t maxPendingHandshakes = 1024;
  size_t maxPendingHandshakesPerAddress = 16;
};

}  // namespace server
