// The client's own address behind a balancer: the PROXY protocol header (v1, v2) and the
// X-Forwarded-For / Forwarded headers are believed from trusted proxies only, so that the login
// throttle counts each player apart, and the same headers from anyone else change nothing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "server/http/proxy_header.h"
#include "server/http/raw_connection.h"
#include "server/http/trusted_proxies.h"
#include "server/test_http_server.h"

namespace server {
namespace {

TrustedProxies Proxies(const std::string& text) {
  std::string error;
  std::optional<TrustedProxies> p = TrustedProxies::Parse(text, error);
  EXPECT_TRUE(p) << error;
  return p ? *p : TrustedProxies{};
}

TEST(TrustedProxies, NetworksContainTheirAddressesOnly) {
  TrustedProxies p = Proxies("10.0.0.0/8, 192.0.2.7,2001:db8::/32");
  struct Case {
    const char* address;
    bool trusted;
  };
  const Case cases[] = {{"10.1.2.3", true},     {"11.0.0.1", false},       {"192.0.2.7", true},
                        {"192.0.2.8", false},   {"::ffff:10.9.9.9", true}, {"2001:db8:1::5", true},
                        {"2001:db9::1", false}, {"not an address", false}, {"", false}};
  for (const Case& c : cases) EXPECT_EQ(p.Contains(c.address), c.trusted) << c.address;

  std::string error;
  for (const char* bad : {"10.0.0.0/33", "10.0.0.0/x", "example.org", "::1/129"}) {
    EXPECT_FALSE(TrustedProxies::Parse(bad, error)) << bad;
    EXPECT_NE(error.find(bad), std::string::npos) << error;
  }
  EXPECT_TRUE(Proxies("").empty());
}

TEST(TrustedProxies, TheClientIsTheNearestHopThatIsNoTrustedProxy) {
  TrustedProxies p = Proxies("10.0.0.0/8");
  struct Case {
    std::vector<std::pair<std::string, std::string>> headers;
    std::string peer;
    std::optional<std::string> client;
  };
  const std::vector<Case> cases = {
      {{{"X-Forwarded-For", "203.0.113.9"}}, "10.0.0.1", "203.0.113.9"},
      // A client's own forged entry stands left of what the balancer appended: it is not read.
      {{{"X-Forwarded-For", "198.51.100.1, 203.0.113.9, 10.0.0.2"}}, "10.0.0.1", "203.0.113.9"},
      {{{"x-forwarded-for", "203.0.113.9"}, {"X-Forwarded-For", "10.0.0.5"}}, "10.0.0.1", "203.0.113.9"},
      {{{"Forwarded", "for=192.0.2.60;proto=http;by=10.0.0.1"}}, "10.0.0.1", "192.0.2.60"},
      {{{"Forwarded", "for=\"[2001:db8:cafe::17]:4711\""}}, "10.0.0.1", "2001:db8:cafe::17"},
      {{{"Forwarded", "for=192.0.2.43, for=198.51.100.17:8080"}}, "10.0.0.1", "198.51.100.17"},
      {{{"X-Forwarded-For", "unknown"}}, "10.0.0.1", std::nullopt},
      {{{"X-Forwarded-For", "10.0.0.3"}}, "10.0.0.1", std::nullopt},  // only proxies: the peer stays
      {{}, "10.0.0.1", std::nullopt},
      // From an untrusted peer nothing is read.
      {{{"X-Forwarded-For", "203.0.113.9"}}, "198.51.100.4", std::nullopt},
  };
  for (const Case& c : cases) {
    HttpRequest request;
    request.headers = c.headers;
    EXPECT_EQ(ForwardedClient(request, c.peer, p), c.client)
        << (c.headers.empty() ? "" : c.headers[0].second);
  }
}

std::string V2(uint8_t command, uint8_t family, const std::vector<uint8_t>& addresses) {
  std::string h = std::string("\r\n\r\n\0\r\nQUIT\n", 12);
  h += char(0x20 | command);
  h += char(family);
  h += char(addresses.size() >> 8);
  h += char(addresses.size() & 0xFF);
  h.append(addresses.begin(), addresses.end());
  return h;
}

TEST(ProxyHeader, VersionOneAndTwoNameTheClientAndAnythingElseIsNoHeaderOrABadOne) {
  using State = ProxyHeader::State;
  std::vector<uint8_t> v4 = {203, 0, 113, 9, 10, 0, 0, 1, 0xDC, 0x04, 0x1F, 0x90};
  std::vector<uint8_t> v6(36, 0);
  v6[0] = 0x20, v6[1] = 0x01, v6[2] = 0x0d, v6[3] = 0xb8, v6[15] = 0x05;
  struct Case {
    std::string bytes;
    State state;
    size_t length;
    std::optional<std::string> client;
  };
  const std::string v1 = "PROXY TCP4 203.0.113.9 10.0.0.1 56324 8080\r\n";
  const std::vector<Case> cases = {
      {v1 + "GET / HTTP/1.1\r\n", State::Done, v1.size(), "203.0.113.9"},
      {"PROXY TCP6 2001:db8::5 2001:db8::1 1 2\r\n", State::Done, 40, "2001:db8::5"},
      {"PROXY UNKNOWN\r\n", State::Done, 15, std::nullopt},
      {"PROXY TCP4 203.0.113.9 10.0.0.1 56324", State::NeedMore, 0, std::nullopt},
      {"PROX", State::NeedMore, 0, std::nullopt},
      {"PROXY TCP4 nobody 10.0.0.1 1 2\r\n", State::Bad, 0, std::nullopt},
      {"PROXY " + std::string(120, 'x'), State::Bad, 0, std::nullopt},
      {"POST /v1/accounts/login HTTP/1.1\r\n", State::Absent, 0, std::nullopt},
      {V2(1, 0x11, v4), State::Done, 28, "203.0.113.9"},
      {V2(1, 0x21, v6), State::Done, 52, "2001:db8::5"},
      {V2(0, 0x00, {}), State::Done, 16, std::nullopt},  // LOCAL: the proxy's own health check
      {V2(1, 0x11, v4).substr(0, 20), State::NeedMore, 0, std::nullopt},
      {V2(1, 0x11, {1, 2, 3}), State::Bad, 0, std::nullopt},
      {V2(7, 0x11, v4), State::Bad, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    ProxyHeader h = ParseProxyHeader({reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()});
    EXPECT_EQ(h.state, c.state) << c.bytes;
    if (c.state != State::Done) continue;
    EXPECT_EQ(h.length, c.length) << c.bytes;
    EXPECT_EQ(h.client, c.client) << c.bytes;
  }
}

// A login through a sender at `source` that names `client`, by PROXY v1 or X-Forwarded-For.
int LoginThrough(int port, const std::string& source, const std::string& client, bool proxyProtocol,
                 const std::string& user, const std::string& password) {
  testing::RawConnection c(port, source);
  if (!c.ok()) return -1;
  std::string body =
      nlohmann::json{{"titleId", kDefaultTitleId}, {"username", user}, {"password", password}}.dump();
  std::string request = proxyProtocol ? "PROXY TCP4 " + client + " 127.0.0.1 40000 8080\r\n" : "";
  request += "POST /v1/accounts/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n";
  if (!proxyProtocol) request += "X-Forwarded-For: " + client + "\r\n";
  request += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  if (!c.Send(request)) return -1;
  std::string answer = c.ReadAnswer();
  if (answer.size() < 12) return -1;
  return std::stoi(answer.substr(9, 3));
}

TEST(TrustedProxies, WrongLoginsOfOneForwardedClientDoNotLockOutAnotherAndUntrustedHeadersAreIgnored) {
  // 127.0.0.2 is the balancer; 127.0.0.3 sends the same headers and is nobody's balancer.
  testing::TestHttpServer http;
  http.configure = [](HttpServerOptions& o) {
    o.host = "0.0.0.0";
    o.trustedProxies = "127.0.0.2/32";
  };
  http.Start();
  ASSERT_EQ(http.Register("Bea", "right-password-1", "bea@example.org").status, 200);
  const int port = http.server().port();
  for (bool proxyProtocol : {true, false}) {
    SCOPED_TRACE(proxyProtocol ? "PROXY protocol" : "X-Forwarded-For");
    std::string attacker = proxyProtocol ? "198.51.100.7" : "198.51.100.8";
    // Twenty wrong logins, each for a name of its own, fill the attacker's address limit.
    for (int i = 0; i < 20; ++i)
      EXPECT_EQ(LoginThrough(port, "127.0.0.2", attacker, proxyProtocol, "nobody" + std::to_string(i),
                             "wrong-pass"),
                401);
    EXPECT_EQ(LoginThrough(port, "127.0.0.2", attacker, proxyProtocol, "nobody-more", "wrong-pass"), 429);
    // Another player behind the same balancer logs in.
    EXPECT_EQ(LoginThrough(port, "127.0.0.2", proxyProtocol ? "203.0.113.20" : "203.0.113.21", proxyProtocol,
                           "Bea", "right-password-1"),
              200);
  }

  // From an untrusted sender the headers name nobody: its twenty wrong logins count against it.
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(LoginThrough(port, "127.0.0.3", "203.0.113." + std::to_string(i + 30), false,
                           "someone" + std::to_string(i), "wrong-pass"),
              401);
  EXPECT_EQ(LoginThrough(port, "127.0.0.3", "203.0.113.99", false, "Bea", "right-password-1"), 429);
  // A PROXY header from it is no header: the connection is read as HTTP and refused as such.
  EXPECT_EQ(LoginThrough(port, "127.0.0.3", "203.0.113.98", true, "Bea", "right-password-1"), 400);
}

}  // namespace
}  // namespace server
