// The PROXY protocol header a balancer puts before a connection's first byte to name the client:
// version 1 ("PROXY TCP4 192.0.2.1 198.51.100.1 56324 8080\r\n", at most 107 bytes) and version 2
// (a 12-byte signature, then a binary header of at most 16 + 216 bytes). Read only from trusted
// proxies (trusted_proxies.h); their connections may also come without one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace server {

constexpr size_t kMaxProxyHeaderBytes = 16 + 216;

struct ProxyHeader {
  enum class State {
    NeedMore,  // the bytes so far may still become a header
    Absent,    // they are no header: the connection starts with its own bytes
    Bad,       // a header, but not a valid one: the connection is closed
    Done,
  } state = State::NeedMore;
  size_t length = 0;                  // Done: the header's bytes, to be skipped
  std::optional<std::string> client;  // Done: the client's address; none for LOCAL or UNKNOWN
};

ProxyHeader ParseProxyHeader(std::span<const uint8_t> bytes);

}  // namespace server
