// The balancers and proxies whose word on a client's address is taken: from those sources only,
// the PROXY protocol header (v1 or v2) before a connection's first byte, or the X-Forwarded-For
// and Forwarded headers of a request, name the client. Everyone else's headers are ignored.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/http/http_request.h"

namespace server {

class TrustedProxies {
 public:
  // "CIDR,CIDR,..." of IPv4 and IPv6 networks ("10.0.0.0/8", "::1", "192.0.2.7"); empty: none.
  // Nullopt, with the reason, on a bad entry.
  static std::optional<TrustedProxies> Parse(const std::string& text, std::string& error);

  bool empty() const { return networks_.empty(); }
  bool Contains(const std::string& address) const;

 private:
  struct Network {
    std::array<uint8_t, 16> bytes{};  // IPv4 as IPv4-mapped IPv6
    int prefixBits = 0;
  };
  std::vector<Network> networks_;
};

// The client's address as the trusted proxies in front of `peer` tell it: walking the
// X-Forwarded-For list (or the Forwarded header's for= entries) from the right, the first address
// that is not itself a trusted proxy. Nullopt when the peer is not trusted or names nobody usable.
std::optional<std::string> ForwardedClient(const HttpRequest& request, const std::string& peer,
                                           const TrustedProxies& trusted);

// An address in the form the service keys its limits with (IPv4-mapped IPv6 as IPv4); nullopt if
// the text is no IP address.
std::optional<std::string> CanonicalAddress(const std::string& text);

}  // namespace server
