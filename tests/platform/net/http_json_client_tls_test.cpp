// The game's HTTP client against an HTTPS server on loopback: it talks only to a server whose
// certificate is trusted (the system's store, or accounts.ca-file) and names the host it reached;
// plain http:// (the game's own server) stays as it is.
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "platform/net/http_json_client.h"
#include "platform/net/test_certificate.h"
#include "platform/pump.h"

namespace platform {
namespace {

using testing::MakeSelfSignedCertificate;
using testing::PumpUntil;
using testing::TestCertificate;

// Serves POST /v1/echo over HTTPS with the given certificate until destroyed.
class TlsEchoServer {
 public:
  // The port is bound before the thread starts, so url() is right as soon as the constructor
  // returns. Waiting for the server to run also means that a request sent straight afterwards
  // finds it listening.
  explicit TlsEchoServer(const TestCertificate& cert) : server_(cert.certFile.c_str(), cert.keyFile.c_str()) {
    server_.Post("/v1/echo", [](const httplib::Request& req, httplib::Response& res) {
      // The request body is wrapped as a JSON string, quotes escaped, so a test can compare the
      // exact text that was sent.
      res.set_content(R"({"echo":)" + nlohmann::json(req.body).dump() + "}", "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  // stop() makes the listening call return, and only then can join() finish. Destroying a thread
  // that is still joinable would end the program.
  ~TlsEchoServer() {
    server_.stop();
    thread_.join();
  }
  bool valid() { return server_.is_valid() && port_ > 0; }
  std::string url() const { return "https://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::SSLServer server_;
  int port_ = -1;
  std::thread thread_;
};

class TlsClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time out of each other's files;
    // leftovers under the same name are removed first.
    dir = std::filesystem::temp_directory_path() / ("sortsmash-tls-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Sends one request and pumps frames until it is answered. The client and the captured locals
  // live in this function, so it has to wait for the callback before returning.
  HttpJsonResponse Send(const std::string& url, const std::string& caFile) {
    HttpJsonClient client(url, 5000, caFile);
    HttpJsonResponse answer;
    bool done = false;
    client.Send("POST", "/v1/echo", {{"secret", "device-key"}}, "", [&](const HttpJsonResponse& r) {
      answer = r;
      done = true;
    });
    EXPECT_TRUE(PumpUntil(e, [&] { return done; }));
    return answer;
  }

  engine::Engine e;
  std::filesystem::path dir;
};

TEST_F(TlsClientTest, ATrustedCertificateForTheHostIsAnsweredAndAnyOtherIsRefused) {
  // The certificates are self-signed, so each one's own file also serves as the CA file that makes
  // it trusted.
  TestCertificate good = MakeSelfSignedCertificate(dir, "loopback", {"IP:127.0.0.1", "DNS:localhost"});
  TestCertificate otherHost = MakeSelfSignedCertificate(dir, "elsewhere", {"DNS:accounts.example"});
  // Names the same address as the good one but has another key, so trusting it must not help the
  // server reach acceptance.
  TestCertificate stranger = MakeSelfSignedCertificate(dir, "stranger", {"IP:127.0.0.1"});
  TlsEchoServer server(good);
  ASSERT_TRUE(server.valid());

  HttpJsonResponse trusted = Send(server.url(), good.certFile.string());
  ASSERT_TRUE(trusted.ok) << trusted.errorMessage;
  EXPECT_EQ(trusted.body["echo"], R"({"secret":"device-key"})");

  struct Case {
    const char* name;
    std::string caFile;
  };
  // The server and its certificate stay the same and only the trust differs. A missing CA file has
  // to fail like the others, not fall back to accepting the server.
  for (const Case& c : {Case{"the system's store does not know it", ""},
                        Case{"another certificate is trusted", stranger.certFile.string()},
                        Case{"the CA file is missing", (dir / "no-such.pem").string()}}) {
    HttpJsonResponse refused = Send(server.url(), c.caFile);
    EXPECT_FALSE(refused.ok) << c.name;
    EXPECT_EQ(refused.errorCode, "ConnectionFailed") << c.name;
    // The message names the server's address, so a player's report or a log shows which one was
    // refused.
    EXPECT_NE(refused.errorMessage.find(server.url()), std::string::npos)
        << c.name << ": " << refused.errorMessage;
  }

  // Here the trust is in order, as the server's own certificate is the CA file. It is made out to
  // another host, so the name check alone has to refuse it.
  TlsEchoServer wrongName(otherHost);
  HttpJsonResponse misnamed = Send(wrongName.url(), otherHost.certFile.string());
  EXPECT_FALSE(misnamed.ok) << "trusted, but for another host";
  EXPECT_NE(misnamed.errorMessage.find("certificate"), std::string::npos) << misnamed.errorMessage;
}

TEST_F(TlsClientTest, PlainHttpOnLoopbackStaysPlain) {
  httplib::Server plain;
  plain.Post("/v1/echo", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"echo":"plain"})", "application/json");
  });
  int port = plain.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { plain.listen_after_bind(); });
  while (!plain.is_running()) std::this_thread::yield();
  HttpJsonResponse r =
      Send("http://127.0.0.1:" + std::to_string(port), "/a/ca/file/that/plain/http/ignores.pem");
  // Stopped and joined before the assertions: a failing ASSERT returns at once and would otherwise
  // destroy a running thread.
  plain.stop();
  thread.join();
  ASSERT_TRUE(r.ok) << r.errorMessage;
  EXPECT_EQ(r.body["echo"], "plain");
}

}  // namespace
}  // namespace platform
