// The HTTP service over TLS with a self-signed certificate made here: a client that trusts exactly
// that certificate reaches /healthz; plain HTTP, a silent client and bad certificate files do not
// get through.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <cstdio>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "server/http/http_metrics.h"
#include "server/http/raw_connection.h"
#include "server/http/service_probes.h"
#include "server/log/server_log.h"
#include "server/test_http_server.h"

namespace server {
namespace {

namespace net = boost::asio;
namespace http = boost::beast::http;
using testing::TestHttpServer;

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Runs the server on a P-256 key and self-signed certificate made anew for each test, and looks at
// its TLS port from outside. The fixture writes both PEM files into the server's directory, then
// sets the callback that passes their paths to the options, so a test has only to call Start.
// HttpsHealth is the well-behaved client and turns success or failure into one string, while
// RawConnection plays clients that never complete a handshake. The last test builds HttpServer
// itself because it needs the Status of a failed Start.
Key NewKey() {
  return Key(EVP_EC_gen("P-256"), EVP_PKEY_free);
}

// The PEM writers return 1 on success, but buffered bytes may fail to reach the disk until fclose,
// so both results count. fclose comes first in the expression so that the file is closed even
// after a failed write.
bool WritePem(const std::filesystem::path& file, const std::function<int(FILE*)>& write) {
  FILE* out = std::fopen(file.c_str(), "w");
  if (!out) return false;
  bool ok = write(out) == 1;
  return std::fclose(out) == 0 && ok;
}

// A certificate for 127.0.0.1, valid from a minute ago for `validSeconds` and signed by its own key.
bool WriteSelfSigned(EVP_PKEY* key, const std::filesystem::path& certFile, long validSeconds = 30L * 86400) {
  std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), validSeconds);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                             -1, -1, 0);
  X509_set_issuer_name(cert.get(), name);
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
  X509_EXTENSION* altName = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1");
  if (!altName) return false;
  X509_add_ext(cert.get(), altName, -1);
  X509_EXTENSION_free(altName);
  if (X509_sign(cert.get(), key, EVP_sha256()) == 0) return false;
  return WritePem(certFile, [&](FILE* out) { return PEM_write_X509(out, cert.get()); });
}

bool WriteKey(EVP_PKEY* key, const std::filesystem::path& keyFile) {
  // No cipher and no passphrase: the key is stored unencrypted and can be loaded without a prompt.
  return WritePem(keyFile, [&](FILE* out) {
    return PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
  });
}

// GET /healthz over TLS, trusting only `certFile`; the answer's status and body, or the error.
std::string HttpsHealth(int port, const std::filesystem::path& certFile) {
  try {
    net::io_context io;
    // The context is set up before the stream is made from it, because a new SSL object takes its
    // verify mode from the context at that moment.
    net::ssl::context tls(net::ssl::context::tls_client);
    tls.load_verify_file(certFile.string());
    tls.set_verify_mode(net::ssl::verify_peer);
    boost::beast::ssl_stream<boost::beast::tcp_stream> stream(io, tls);
    // A trusted chain alone is not enough: the certificate must also name the address being
    // connected to.
    stream.set_verify_callback(net::ssl::host_name_verification("127.0.0.1"));
    auto& tcp = boost::beast::get_lowest_layer(stream);
    tcp.connect(
        net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
    timeval wait{10, 0};  // a stuck server fails the test instead of hanging it
    setsockopt(tcp.socket().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    stream.handshake(net::ssl::stream_base::client);
    http::request<http::empty_body> request{http::verb::get, "/healthz", 11};
    request.set(http::field::host, "127.0.0.1");
    http::write(stream, request);
    boost::beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(stream, buffer, response);
    return std::to_string(response.result_int()) + " " + response.body();
  } catch (const std::exception& e) {
    // This text can't equal the expected status and body, so a failed handshake shows its reason
    // in the test's output.
    return std::string("error: ") + e.what();
  }
}

// Whether a TLS handshake with at most `maxVersion` and only the TLS 1.2 suites `ciphers` succeeds.
bool Handshakes(int port, int maxVersion, const char* ciphers) {
  try {
    net::io_context io;
    net::ssl::context tls(net::ssl::context::tls_client);
    SSL_CTX_set_min_proto_version(tls.native_handle(), TLS1_VERSION);
    SSL_CTX_set_max_proto_version(tls.native_handle(), maxVersion);
    SSL_CTX_set_security_level(tls.native_handle(), 0);  // so that the client offers old suites at all
    if (SSL_CTX_set_cipher_list(tls.native_handle(), ciphers) != 1) return false;
    boost::beast::ssl_stream<boost::beast::tcp_stream> stream(io, tls);
    auto& tcp = boost::beast::get_lowest_layer(stream);
    tcp.connect(
        net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
    timeval wait{10, 0};
    setsockopt(tcp.socket().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    stream.handshake(net::ssl::stream_base::client);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

class HttpTlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Key key = NewKey();
    ASSERT_TRUE(key && WriteSelfSigned(key.get(), cert()) && WriteKey(key.get(), keyFile()));
    server.configure = [this](HttpServerOptions& o) {
      o.tlsCertFile = cert().string();
      o.tlsKeyFile = keyFile().string();
      o.limits.headerTimeout = std::chrono::milliseconds(500);  // the handshake too
    };
  }
  std::filesystem::path cert() { return server.dir() / "cert.pem"; }
  std::filesystem::path keyFile() { return server.dir() / "key.pem"; }
  TestHttpServer server;
};

TEST_F(HttpTlsTest, HealthIsReachedOverTlsWithTheServersOwnCertificate) {
  server.Start();
  // rfind from position 0 can match only at the very start, so this is a prefix test that leaves
  // the port open.
  EXPECT_EQ(server.server().baseUrl().rfind("https://127.0.0.1:", 0), 0u);
  EXPECT_EQ(HttpsHealth(server.server().port(), cert()), "200 ok\n");
  EXPECT_EQ(HttpsHealth(server.server().port(), cert()), "200 ok\n") << "and again on a new connection";
}

TEST_F(HttpTlsTest, PlainHttpAndSilentClientsGetNothingFromATlsPort) {
  server.Start();
  testing::RawConnection plain(server.server().port());
  plain.Send("GET /healthz HTTP/1.1\r\nHost: test\r\n\r\n");
  EXPECT_TRUE(plain.ClosedWithin(10000));
  EXPECT_EQ(plain.ReadAnswer(0), "");
  testing::RawConnection silent(server.server().port());
  EXPECT_TRUE(silent.ClosedWithin(10000)) << "the handshake has the header's deadline";
  // Both clients count as failed handshakes, but only the silent one runs into the deadline; the
  // plain request fails as soon as its bytes turn out not to be TLS.
  const ConnectionStats& stats = server.server().metrics().connections;
  EXPECT_TRUE(testing::Eventually([&] { return stats.handshakeFailures == 2; })) << stats.handshakeFailures;
  EXPECT_EQ(stats.headerTimeouts.load(), 1u);
}

TEST_F(HttpTlsTest, OnlyForwardSecretAeadSuitesAndTls12OrLaterAreOffered) {
  server.Start();
  struct Row {
    const char* suite;
    int maxVersion;
    bool offered;
  };
  const std::vector<Row> rows = {
      {"ECDHE-ECDSA-AES128-GCM-SHA256", TLS1_2_VERSION, true},
      {"ECDHE-ECDSA-AES256-GCM-SHA384", TLS1_2_VERSION, true},
      {"ECDHE-ECDSA-CHACHA20-POLY1305", TLS1_2_VERSION, true},
      {"ECDHE-ECDSA-AES128-SHA", TLS1_2_VERSION, false},     // CBC with SHA-1
      {"ECDHE-ECDSA-AES128-SHA256", TLS1_2_VERSION, false},  // CBC
      {"ECDHE-ECDSA-AES256-SHA384", TLS1_2_VERSION, false},  // CBC
      {"ECDHE-ECDSA-AES128-SHA", TLS1_1_VERSION, false},     // TLS 1.1
      {"ALL:@SECLEVEL=0", TLS1_3_VERSION, true},             // TLS 1.3's own suites
  };
  for (const Row& row : rows)
    EXPECT_EQ(Handshakes(server.server().port(), row.maxVersion, row.suite), row.offered) << row.suite;
}

TEST_F(HttpTlsTest, HandshakesUnderWayAreBoundedAndTheirPlacesComeBack) {
  server.configure = [this, configure = server.configure](HttpServerOptions& o) {
    configure(o);
    o.limits.maxPendingHandshakes = 2;
    o.limits.maxPendingHandshakesPerAddress = 2;
  };
  server.Start();
  const ConnectionStats& stats = server.server().metrics().connections;
  testing::RawConnection first(server.server().port()), second(server.server().port());
  ASSERT_TRUE(testing::Eventually([&] { return stats.open == 2; }));
  testing::RawConnection third(server.server().port());
  EXPECT_TRUE(third.ClosedWithin(400)) << "closed at once, before the handshake deadline";
  EXPECT_EQ(stats.handshakesRefused.load(), 1u);
  // The silent two reach their deadline and give their places back.
  EXPECT_TRUE(first.ClosedWithin(10000));
  EXPECT_TRUE(second.ClosedWithin(10000));
  EXPECT_EQ(HttpsHealth(server.server().port(), cert()), "200 ok\n");
  EXPECT_EQ(HttpsHealth(server.server().port(), cert()), "200 ok\n") << "a finished handshake holds no place";
}

TEST_F(HttpTlsTest, ANewcomerTakesThePlaceOfTheOldestStalledHandshakeWhenEveryPlaceIsTaken) {
  server.configure = [this, configure = server.configure](HttpServerOptions& o) {
    configure(o);
    o.limits.maxPendingHandshakes = 2;
    o.limits.maxPendingHandshakesPerAddress = 16;
  };
  server.Start();
  const ConnectionStats& stats = server.server().metrics().connections;
  testing::RawConnection oldest(server.server().port());
  ASSERT_TRUE(testing::Eventually([&] { return stats.open == 1; }));
  testing::RawConnection younger(server.server().port());
  ASSERT_TRUE(testing::Eventually([&] { return stats.open == 2; }));

  EXPECT_EQ(HttpsHealth(server.server().port(), cert()), "200 ok\n") << "its handshake done, not shut out";
  EXPECT_TRUE(oldest.ClosedWithin(400)) << "closed for the newcomer, long before its deadline";
  EXPECT_EQ(stats.handshakesReplaced.load(), 1u);
  EXPECT_EQ(stats.handshakesRefused.load(), 0u);
  // The younger one still holds its place; the next newcomer finds a free one and closes nobody.
  EXPECT_EQ(HttpsHealth(server.server().port(), cert()), "200 ok\n");
  EXPECT_EQ(stats.handshakesReplaced.load(), 1u) << "a finished handshake holds no place";
  EXPECT_TRUE(younger.HeldQuietly());
}

TEST_F(HttpTlsTest, ACertificateThatExpiresSoonOrHasExpiredIsSaidAtStart) {
  struct Row {
    long validSeconds;
    const char* event;  // empty: nothing said
  };
  const std::vector<Row> rows = {
      {30L * 86400, ""},
      {13L * 86400, "event=tls_certificate_expiring"},
      {-3600, "event=tls_certificate_expired"},
  };
  for (const Row& row : rows) {
    Key key = NewKey();
    ASSERT_TRUE(WriteSelfSigned(key.get(), cert(), row.validSeconds) && WriteKey(key.get(), keyFile()));
    std::vector<std::string> warnings;
    SetLogSink([&](base::LogLevel level, std::string_view line) {
      if (level == base::LogLevel::Warning && line.find("tls_certificate") != std::string_view::npos)
        warnings.emplace_back(line);
    });
    server.Start();
    SetLogSink(nullptr);
    if (*row.event == '\0') {
      EXPECT_TRUE(warnings.empty()) << row.validSeconds << ": " << warnings.front();
    } else {
      ASSERT_EQ(warnings.size(), 1u) << row.validSeconds;
      EXPECT_NE(warnings[0].find(row.event), std::string::npos) << warnings[0];
      EXPECT_NE(warnings[0].find(cert().string()), std::string::npos) << "names the file: " << warnings[0];
    }
    server.Stop();
  }
}

TEST_F(HttpTlsTest, CertificateFilesThatCannotServeStopTheStart) {
  Key other = NewKey();
  ASSERT_TRUE(WriteKey(other.get(), server.dir() / "other-key.pem"));
  struct Row {
    const char* name;
    std::string cert, key;
    std::string says;  // what the message says, in part
  };
  const std::string missing = (server.dir() / "missing.pem").string();
  const std::vector<Row> rows = {
      {"no such certificate", missing, keyFile().string(),
       "Cannot read the TLS certificate " + missing + ": No such file or directory."},
      {"no such key", cert().string(), missing,
       "Cannot read the TLS key " + missing + ": No such file or directory."},
      {"a key of another certificate", cert().string(), (server.dir() / "other-key.pem").string(), "TLS key"},
      {"a certificate without its key", cert().string(), "", "both a certificate file and a key file"},
  };
  for (const Row& row : rows) {
    HttpServerOptions options;
    options.host = "127.0.0.1";
    options.port = 0;
    options.dbPath = (server.dir() / "tls.db").string();
    options.hashParams = HashParams::ForTestsOnly();
    options.tlsCertFile = row.cert;
    options.tlsKeyFile = row.key;
    HttpServer https(options);
    base::Status s = https.Start();
    EXPECT_FALSE(s.ok()) << row.name;
    EXPECT_EQ(s.apiCode, "TlsUnavailable") << row.name << ": " << s.message;
    EXPECT_NE(s.message.find(row.says), std::string::npos) << row.name << ": " << s.message;
  }
}

}  // namespace
}  // namespace server
