/*
 * Works out the client's address from a request's forwarding headers, believing them only as far
 * as a configured list of networks reaches. Parse turns the list's text into networks of 16 bytes
 * and a prefix length, Contains tests one address against them, and ForwardedClient walks the hops
 * from the nearest outwards until one lies outside the list. Both sides pass through AddressOf and
 * Bytes16, so the IPv4 and IPv4-mapped IPv6 spellings of one address compare equal.
 */
#include "server/http/trusted_proxies.h"

#include <boost/asio/ip/address.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>

namespace server {
namespace {

namespace ip = boost::asio::ip;

std::optional<ip::address> AddressOf(const std::string& text) {
  boost::system::error_code ec;
  ip::address address = ip::make_address(text, ec);
  if (ec) return std::nullopt;
  if (address.is_v6() && address.to_v6().is_v4_mapped())
    address = ip::make_address_v4(ip::v4_mapped, address.to_v6());
  return address;
}

std::array<uint8_t, 16> Bytes16(const ip::address& address) {
  if (address.is_v4()) return ip::make_address_v6(ip::v4_mapped, address.to_v4()).to_bytes();
  return address.to_v6().to_bytes();
}

std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

std::vector<std::string> Split(const std::string& text, char by) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, by);) parts.push_back(Trim(part));
  return parts;
}

// One Forwarded for= value: "192.0.2.60", "\"[2001:db8::1]:4711\"" or "192.0.2.60:8080".
std::string ForwardedFor(std::string value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  // In [2001:db8::1]:4711 the bracket closes at index 12, so 11 characters are taken and the port
  // is dropped.
  if (!value.empty() && value.front() == '[') return value.substr(1, value.find(']') - 1);
  // One colon means IPv4 with a port; an unbracketed IPv6 address has at least two and is kept
  // whole.
  if (std::count(value.begin(), value.end(), ':') == 1) return value.substr(0, value.find(':'));
  return value;
}

// The hops the headers name, the nearest last.
std::vector<std::string> Hops(const HttpRequest& request) {
  std::vector<std::string> hops;
  for (const auto& [name, value] : request.headers) {
    std::string lower = name;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "x-forwarded-for") {
      for (const std::string& hop : Split(value, ',')) hops.push_back(hop);
    }
  }
  // Forwarded is read only when X-Forwarded-For named no hop, so the two lists are never mixed.
  if (!hops.empty()) return hops;
  for (const auto& [name, value] : request.headers) {
    std::string lower = name;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower != "forwarded") continue;
    for (const std::string& element : Split(value, ','))
      for (const std::string& pair : Split(element, ';')) {
        size_t eq = pair.find('=');
        if (eq == std::string::npos) continue;
        std::string key = Trim(pair.substr(0, eq));
        for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (key == "for") hops.push_back(ForwardedFor(Trim(pair.substr(eq + 1))));
      }
  }
  return hops;
}

}  // namespace

std::optional<std::string> CanonicalAddress(const std::string& text) {
  std::optional<ip::address> address = AddressOf(text);
  if (!address) return std::nullopt;
  return address->to_string();
}

std::optional<TrustedProxies> TrustedProxies::Parse(const std::string& text, std::string& error) {
  TrustedProxies proxies;
  if (Trim(text).empty()) return proxies;
  for (const std::string& entry : Split(text, ',')) {
    std::string host = entry;
    // -1 stands for no prefix given, -2 for one that is not wholly a number, such as "8x" or an
    // empty text after the slash.
    int bits = -1;
    if (size_t slash = entry.find('/'); slash != std::string::npos) {
      host = entry.substr(0, slash);
      std::string prefix = entry.substr(slash + 1);
      auto [end, ec] = std::from_chars(prefix.data(), prefix.data() + prefix.size(), bits);
      if (ec != std::errc() || end != prefix.data() + prefix.size()) bits = -2;
    }
    std::optional<ip::address> address = AddressOf(host);
    int maxBits = address && address->is_v4() ? 32 : 128;
    if (!address || bits == -2 || bits > maxBits) {
      error = "--trusted-proxies: \"" + entry + "\" is not an address or a network (CIDR)";
      return std::nullopt;
    }
    if (bits < 0) bits = maxBits;
    Network network;
    network.bytes = Bytes16(*address);
    network.prefixBits = address->is_v4() ? 96 + bits : bits;
    proxies.networks_.push_back(network);
  }
  return proxies;
}

bool TrustedProxies::Contains(const std::string& text) const {
  std::optional<ip::address> address = AddressOf(text);
  if (!address) return false;
  std::array<uint8_t, 16> bytes = Bytes16(*address);
  for (const Network& n : networks_) {
    bool match = true;
    // Bits are compared from the highest of each byte down; a prefix of 0 bits compares nothing
    // and matches every address.
    for (int bit = 0; bit < n.prefixBits && match; ++bit) {
      uint8_t mask = uint8_t(0x80 >> (bit % 8));
      match = (bytes[size_t(bit / 8)] & mask) == (n.bytes[size_t(bit / 8)] & mask);
    }
    if (match) return true;
  }
  return false;
}

std::optional<std::string> ForwardedClient(const HttpRequest& request, const std::string& peer,
                                           const TrustedProxies& trusted) {
  if (!trusted.Contains(peer)) return std::nullopt;
  std::vector<std::string> hops = Hops(request);
  for (auto it = hops.rbegin(); it != hops.rend(); ++it) {
    std::optional<std::string> address = CanonicalAddress(*it);
    if (!address) return std::nullopt;  // "unknown" or garbage: nothing further left is believed
    if (!trusted.Contains(*address)) return address;
  }
  return std::nullopt;
}

}  // namespace server
