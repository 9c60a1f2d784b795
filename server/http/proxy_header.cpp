/*
 * Recognises a PROXY header at the start of a connection's bytes and extracts the client's
 * address. The signature picks the text or the binary parser, and both return a state, the length
 * to skip and perhaps a client. Nothing is remembered between calls, so after NeedMore the caller
 * passes the same bytes again with more behind them.
 */
#include "server/http/proxy_header.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "server/http/trusted_proxies.h"

namespace server {
namespace {

constexpr uint8_t kV2Signature[12] = {0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x0D, 0x0A, 0x51, 0x55, 0x49, 0x54, 0x0A};
constexpr std::string_view kV1Signature = "PROXY ";
constexpr size_t kMaxV1Bytes = 107;

// True while `bytes` agree with `prefix` as far as both go.
bool StartsLike(std::span<const uint8_t> bytes, const uint8_t* prefix, size_t size) {
  return std::memcmp(bytes.data(), prefix, std::min(bytes.size(), size)) == 0;
}

ProxyHeader Bad() {
  return {ProxyHeader::State::Bad, 0, std::nullopt};
}

ProxyHeader ParseV1(std::span<const uint8_t> bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  size_t end = text.find("\r\n");
  // Without a line end the header may still be arriving, but only until the 107 bytes are used up.
  if (end == std::string_view::npos)
    return bytes.size() >= kMaxV1Bytes ? Bad() : ProxyHeader{ProxyHeader::State::NeedMore, 0, std::nullopt};
  if (end + 2 > kMaxV1Bytes) return Bad();
  std::vector<std::string> words;
  std::string line(text.substr(kV1Signature.size(), end - kV1Signature.size()));
  // The <= keeps an empty last word, so a trailing space after five words makes six and the line
  // is refused.
  for (size_t at = 0; at <= line.size();) {
    size_t space = line.find(' ', at);
    if (space == std::string::npos) space = line.size();
    words.push_back(line.substr(at, space - at));
    at = space + 1;
  }
  ProxyHeader header{ProxyHeader::State::Done, end + 2, std::nullopt};
  // Whatever follows UNKNOWN is ignored, and no client is named.
  if (!words.empty() && words[0] == "UNKNOWN") return header;
  if (words.size() != 5 || (words[0] != "TCP4" && words[0] != "TCP6")) return Bad();
  std::optional<std::string> client = CanonicalAddress(words[1]);
  if (!client || !CanonicalAddress(words[2])) return Bad();
  header.client = client;
  return header;
}

ProxyHeader ParseV2(std::span<const uint8_t> bytes) {
  if (bytes.size() < 16) return {ProxyHeader::State::NeedMore, 0, std::nullopt};
  uint8_t versionCommand = bytes[12];
  uint8_t family = bytes[13];
  // Big-endian count of the bytes after the first 16: 0x00 0x0C is 12, a header of 28 in all.
  size_t length = size_t(bytes[14]) << 8 | bytes[15];
  // An oversized length is refused here, before waiting for bytes that would exceed the cap.
  if ((versionCommand >> 4) != 2 || (versionCommand & 0x0F) > 1 || 16 + length > kMaxProxyHeaderBytes)
    return Bad();
  if (bytes.size() < 16 + length) return {ProxyHeader::State::NeedMore, 0, std::nullopt};
  ProxyHeader header{ProxyHeader::State::Done, 16 + length, std::nullopt};
  if ((versionCommand & 0x0F) == 0) return header;  // LOCAL: the proxy's own connection
  const uint8_t* a = bytes.data() + 16;
  char text[64] = {};
  if (family == 0x11 || family == 0x12) {  // IPv4 over TCP or UDP
    // Two 4-byte addresses and two 2-byte ports; anything beyond them is skipped as part of the
    // length.
    if (length < 12) return Bad();
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", a[0], a[1], a[2], a[3]);
  } else if (family == 0x21 || family == 0x22) {  // IPv6
    // Two 16-byte addresses and two ports.
    if (length < 36) return Bad();
    std::string v6;
    for (int i = 0; i < 16; i += 2) {
      char group[8];
      // Each byte pair is one hex group without leading zeros: 0x20 0x01 gives 2001, 0x00 0x01
      // gives 1.
      std::snprintf(group, sizeof group, "%s%x", i ? ":" : "", unsigned(a[i]) << 8 | a[i + 1]);
      v6 += group;
    }
    std::snprintf(text, sizeof text, "%s", v6.c_str());
  } else {
    return header;  // UNSPEC or a local socket: the peer stays as it is
  }
  header.client = CanonicalAddress(text);
  if (!header.client) return Bad();
  return header;
}

}  // namespace

ProxyHeader ParseProxyHeader(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return {};
  if (StartsLike(bytes, kV2Signature, sizeof kV2Signature)) {
    // A matching but unfinished signature decides nothing yet: "P" waits, while "PO" of a POST is
    // already Absent.
    if (bytes.size() < sizeof kV2Signature) return {};
    return ParseV2(bytes);
  }
  if (StartsLike(bytes, reinterpret_cast<const uint8_t*>(kV1Signature.data()), kV1Signature.size())) {
    if (bytes.size() < kV1Signature.size()) return {};
    return ParseV1(bytes);
  }
  return {ProxyHeader::State::Absent, 0, std::nullopt};
}

}  // namespace server
