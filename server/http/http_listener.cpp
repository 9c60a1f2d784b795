#include "server/http/http_listener.h"

#include <malloc.h>
#include <openssl/asn1.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <pthread.h>
#include <sys/resource.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "server/http/http_connection.h"
#include "server/log/server_log.h"

namespace server {

namespace net = boost::asio;
using tcp = net::ip::tcp;
using PlainConnection = HttpConnection<boost::beast::tcp_stream>;
using TlsConnection = HttpConnection<boost::beast::ssl_stream<boost::beast::tcp_stream>>;

namespace {

// Out of file descriptors or kernel buffers: accepting again at once would spin on the same error.
constexpr auto kAcceptRetryDelay = std::chrono::milliseconds(50);

// File descriptors kept for everything but client connections: the database and its journal,
// the room service's sockets, the event loop's own, and a margin.
constexpr rlim_t kReservedFiles = 128;

// The connection limit, lowered to what the open-file limit leaves room for: past it, accept()
// would fail and leave connections in the kernel's queue instead of closing them.
size_t ConnectionRoom(size_t wanted) {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return wanted;
  size_t room = files.rlim_cur > 2 * kReservedFiles ? static_cast<size_t>(files.rlim_cur - kReservedFiles)
                                                    : static_cast<size_t>(files.rlim_cur / 2);
  if (wanted <= room) return wanted;
  LogEvent(base::LogLevel::Info, "http_connections_limited",
           {{"max_connections", room}, {"open_file_limit", static_cast<uint64_t>(files.rlim_cur)}});
  return room;
}

constexpr const char* kTls12Ciphers =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-GCM-SHA384:"
    "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";
constexpr int kCertificateWarningDays = 14;
// Connections closed since the last time memory went back to the system that make it worth doing.
constexpr int64_t kReleaseAfterClosed = 256;

// A certificate that has expired, or expires within two weeks, is served (the operator may be
// renewing it) but said loudly.
void WarnIfExpiring(net::ssl::context& tls, const std::string& certFile) {
  X509* certificate = SSL_CTX_get0_certificate(tls.native_handle());
  if (!certificate) return;
  int days = 0, seconds = 0;
  if (ASN1_TIME_diff(&days, &seconds, nullptr, X509_get0_notAfter(certificate)) != 1) return;
  if (days >= kCertificateWarningDays) return;
  bool expired = days < 0 || seconds < 0 || (days == 0 && seconds == 0);
  char notAfter[64] = "";
  if (BIO* text = BIO_new(BIO_s_mem())) {
    if (ASN1_TIME_print(text, X509_get0_notAfter(certificate)) == 1) {
      int n = BIO_read(text, notAfter, sizeof notAfter - 1);
      notAfter[n > 0 ? n : 0] = '\0';
    }
    BIO_free(text);
  }
  LogEvent(base::LogLevel::Warning, expired ? "tls_certificate_expired" : "tls_certificate_expiring",
           {{"file", certFile}, {"not_after", std::string(notAfter)}, {"days_left", expired ? 0 : days}});
}

std::string ClientAddress(const tcp::endpoint& endpoint) {
  net::ip::address address = endpoint.address();
  // An IPv4 client on an IPv6 socket shows up as a mapped address; unmapping it gives the same
  // text, and so the same per-address count, as on an IPv4 socket.
  if (address.is_v6() && address.to_v6().is_v4_mapped())
    address = net::ip::make_address_v4(net::ip::v4_mapped, address.to_v6());
  return address.to_string();
}

}  // namespace

struct HttpListener::Impl {
  Impl(HttpListenerOptions o, HttpDispatch dispatch, ConnectionStats& stats)
      : options(std::move(o)),
        context{options.limits, std::move(dispatch), stats, {}, {}, &options.trustedProxies},
        slots(ConnectionRoom(options.limits.maxConnections), options.limits.maxConnectionsPerAddress, stats),
        handshakes(options.limits.maxPendingHandshakes, options.limits.maxPendingHandshakesPerAddress,
                   handshakeStats) {
    context.websocket = options.websocket.get();
  }

  base::Status Listen();
  base::Status LoadTls();
  static base::Status MakeTls(const std::string& certFile, const std::string& keyFile,
                              std::shared_ptr<net::ssl::context>& out);
  std::shared_ptr<net::ssl::context> CurrentTls();
  void Accept();
  void OnAccept(boost::beast::error_code ec, tcp::socket socket);
  void WatchMemory();

  HttpListenerOptions options;
  ConnectionContext context;
  AddressSlots slots;                   // outlives the connections, which the io_context owns
  ConnectionStats handshakeStats;       // the handshakes' own count, kept apart from the connections'
  AddressSlots handshakes;              // the TLS handshakes under way
  PendingHandshakes pendingHandshakes;  // the same, oldest first, to make room for a newcomer
  // The most connections open since memory was last given back to the system.
  int64_t openPeak = 0;
  int64_t trimmedAt = -1;  // the connections open at the last release that called for one more
  // The certificate new connections get; a reload puts another in its place. Every context ever
  // used stays until the listener goes: the connections made with it hold it by reference.
  std::mutex tlsMutex;
  std::shared_ptr<net::ssl::context> tls;
  std::vector<std::shared_ptr<net::ssl::context>> tlsInUse;
  net::io_context io;
  std::optional<net::executor_work_guard<net::io_context::executor_type>> work;
  // The acceptor's handlers and its closing at a stop run one at a time on their own strand.
  net::strand<net::io_context::executor_type> acceptStrand = net::make_strand(io);
  tcp::acceptor acceptor{acceptStrand};
  net::steady_timer retry{acceptStrand};
  net::steady_timer memoryWatch{acceptStrand};
  std::vector<std::thread> threads;
  int port = 0;
  bool loggedAcceptError = false;
};

base::Status HttpListener::Impl::Listen() {
  boost::beast::error_code ec;
  net::ip::address address = net::ip::make_address(options.host, ec);
  tcp::endpoint endpoint;
  if (!ec) {
    endpoint = tcp::endpoint(address, static_cast<unsigned short>(options.port));
  } else {
    tcp::resolver resolver(io);
    auto results = resolver.resolve(options.host, std::to_string(options.port), ec);
    if (!ec && !results.empty()) endpoint = results.begin()->endpoint();
  }
  auto unavailable = [&](const std::string& why) {
    return base::Status::Error(
        base::StatusCode::Unavailable, "PortUnavailable",
        "Cannot listen on " + options.host + ":" + std::to_string(options.port) + ": " + why + ".");
  };
  if (ec) return unavailable(ec.message());
  // SO_REUSEADDR only: SO_REUSEPORT would let a second server bind a busy port and silently take
  // half of its connections, and a busy port must be an error instead.
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) {
    std::string why = ec.message();  // before the close, which sets ec again
    acceptor.close(ec);
    return unavailable(why);
  }
  port = acceptor.local_endpoint().port();
  return base::Status::Ok();
}

base::Status HttpListener::Impl::MakeTls(const std::string& certFile, const std::string& keyFile,
                                         std::shared_ptr<net::ssl::context>& out) {
  auto fail = [](const std::string& why) {
    return base::Status::Error(base::StatusCode::Unavailable, "TlsUnavailable", why);
  };
  if (certFile.empty() || keyFile.empty()) return fail("TLS needs both a certificate file and a key file.");
  // OpenSSL names a file it cannot open only as "asio.ssl error": the system's reason comes first.
  for (const auto& [what, file] : {std::pair{"certificate", &certFile}, std::pair{"key", &keyFile}}) {
    if (std::FILE* f = std::fopen(file->c_str(), "r")) {
      std::fclose(f);
    } else {
      return fail(std::string("Cannot read the TLS ") + what + " " + *file + ": " + std::strerror(errno) +
                  ".");
    }
  }
  auto tls = std::make_shared<net::ssl::context>(net::ssl::context::tls_server);
  tls->set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                   net::ssl::context::no_sslv3 | net::ssl::context::no_tlsv1 | net::ssl::context::no_tlsv1_1 |
                   net::ssl::context::single_dh_use);
  boost::beast::error_code ec;
  // TLS 1.2 only with ephemeral key exchange and AEAD ciphers (TLS 1.3's suites all are): no
  // static-RSA key exchange, which a stolen key would open afterwards, and no CBC.
  if (SSL_CTX_set_cipher_list(tls->native_handle(), kTls12Ciphers) != 1)
    return fail("The TLS library offers none of the server's cipher suites.");
  // A connection's read and write buffers go back while it waits, instead of 34 KB each held
  // for its whole life.
  SSL_CTX_set_mode(tls->native_handle(), SSL_MODE_RELEASE_BUFFERS);
  tls->use_certificate_chain_file(certFile, ec);
  if (ec) return fail("Cannot use the TLS certificate " + certFile + ": " + ec.message() + ".");
  tls->use_private_key_file(keyFile, net::ssl::context::pem, ec);
  if (ec) return fail("Cannot use the TLS key " + keyFile + ": " + ec.message() + ".");
  WarnIfExpiring(*tls, certFile);
  out = std::move(tls);
  return base::Status::Ok();
}

base::Status HttpListener::Impl::LoadTls() {
  if (options.tlsCertFile.empty() && options.tlsKeyFile.empty()) return base::Status::Ok();
  std::shared_ptr<net::ssl::context> made;
  if (base::Status s = MakeTls(options.tlsCertFile, options.tlsKeyFile, made); !s.ok()) return s;
  std::lock_guard lock(tlsMutex);
  tls = made;
  tlsInUse.push_back(std::move(made));
  return base::Status::Ok();
}

std::shared_ptr<net::ssl::context> HttpListener::Impl::CurrentTls() {
  std::lock_guard lock(tlsMutex);
  return tls;
}

void HttpListener::Impl::Accept() {
  // The new strand becomes the accepted socket's executor, so one connection's handlers never
  // overlap although several threads run the loop. The accept handler itself runs on acceptStrand.
  acceptor.async_accept(net::make_strand(io), [this](boost::beast::error_code ec, tcp::socket socket) {
    OnAccept(ec, std::move(socket));
  });
}

void HttpListener::Impl::OnAccept(boost::beast::error_code ec, tcp::socket socket) {
  if (ec == net::error::operation_aborted || !acceptor.is_open()) return;
  if (ec) {
    if (!loggedAcceptError) LogEvent(base::LogLevel::Error, "http_accept_failed", {{"reason", ec.message()}});
    loggedAcceptError = true;
    retry.expires_after(kAcceptRetryDelay);
    retry.async_wait([this](boost::beast::error_code waitError) {
      if (!waitError) Accept();
    });
    return;
  }
  loggedAcceptError = false;
  ++context.stats.accepted;
  tcp::endpoint peer = socket.remote_endpoint(ec);
  std::string address = ec ? std::string() : ClientAddress(peer);
  // A trusted proxy carries many clients: only its PROXY header's client is held to the cap.
  std::optional<AddressSlot> slot =
      ec ? std::nullopt : slots.Acquire(address, !options.trustedProxies.Contains(address));
  if (!slot) {
    socket.close(ec);
  } else {
    socket.set_option(tcp::no_delay(true), ec);  // small answers go out without waiting for an ACK
    if (std::shared_ptr<net::ssl::context> certificate = CurrentTls()) {
      // Every place taken: the oldest handshake under way is closed for the newcomer, so that a
      // crowd of stalled ones cannot keep a real client out until their deadlines pass.
      std::optional<AddressSlot> handshake = handshakes.AcquireReplacing(slot->address(), [this] {
        if (!pendingHandshakes.CloseOldest()) return false;
        ++context.stats.handshakesReplaced;
        return true;
      });
      if (!handshake) {
        ++context.stats.handshakesRefused;
        socket.close(ec);
      } else {
        auto connection =
            std::make_shared<TlsConnection>(context, std::move(*slot), std::move(socket), *certificate);
        connection->HoldHandshakeSlot(std::move(*handshake), pendingHandshakes);
        connection->Run();
      }
    } else
      std::make_shared<PlainConnection>(context, std::move(*slot), std::move(socket))->Run();
  }
  Accept();
}

// Freed memory that the allocator keeps (thousands of TLS handshakes that a crowd started and let
// lapse leave hundreds of megabytes in its arenas) goes back to the system once many connections
// have closed.
void HttpListener::Impl::WatchMemory() {
  memoryWatch.expires_after(std::chrono::seconds(1));
  memoryWatch.async_wait([this](boost::beast::error_code ec) {
    if (ec) return;
    int64_t open = context.stats.open;
    openPeak = std::max(openPeak, open);
    // Once more a second after the closing has stopped, for the last of a crowd to go too.
    bool settled = trimmedAt >= 0 && open <= trimmedAt;
    if (openPeak - open >= kReleaseAfterClosed || settled) {
      malloc_trim(0);
      trimmedAt = settled ? -1 : open;
      openPeak = open;
    }
    WatchMemory();
  });
}

HttpListener::HttpListener(HttpListenerOptions options,
                           std::function<void(HttpRequest, HttpRespond)> dispatch, ConnectionStats& stats)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(dispatch), stats)) {}

HttpListener::~HttpListener() {
  // The threads must be joined before impl_ goes, as they use its io_context and a joinable
  // std::thread may not be destroyed.
  Stop();
}

base::Status HttpListener::Start() {
  if (base::Status s = impl_->LoadTls(); !s.ok()) return s;
  if (base::Status s = impl_->Listen(); !s.ok()) return s;
  impl_->work.emplace(impl_->io.get_executor());
  impl_->Accept();
  net::post(impl_->acceptStrand, [impl = impl_.get()] { impl->WatchMemory(); });
  size_t count = std::max<size_t>(1, impl_->options.threads);
  for (size_t i = 0; i < count; ++i)
    impl_->threads.emplace_back([io = &impl_->io] {
      pthread_setname_np(pthread_self(), "http-io");
      for (;;) {
        try {
          io->run();
          return;
        } catch (const std::exception& e) {
          LogEvent(base::LogLevel::Error, "http_io_thread_exception", {{"reason", e.what()}});
        }
      }
    });
  return base::Status::Ok();
}

void HttpListener::Drain(std::chrono::milliseconds timeout) {
  // Without threads nothing would run the handler posted below.
  if (impl_->threads.empty()) return;
  impl_->context.stopping = true;
  // The acceptor and timer are not thread-safe, so they are closed on their strand rather than
  // from the calling thread.
  net::post(impl_->acceptStrand, [impl = impl_.get()] {
    boost::beast::error_code ignored;
    impl->acceptor.close(ignored);
    impl->retry.cancel();
  });
  auto deadline = std::chrono::steady_clock::now() + timeout;
  // The count covers a request from its dispatch until its answer is written or given up, so idle
  // connections do not hold up the stop. The wait blocks its caller and must not run on an I/O
  // thread.
  while (impl_->context.unanswered > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

void HttpListener::Stop() {
  if (impl_->threads.empty()) return;
  if (impl_->options.websocket) impl_->options.websocket->Stopping();
  impl_->work.reset();
  impl_->io.stop();
  for (auto& t : impl_->threads) t.join();
  impl_->threads.clear();
  boost::beast::error_code ignored;
  impl_->acceptor.close(ignored);
  impl_->retry.cancel();
  impl_->memoryWatch.cancel();
}

base::Status HttpListener::Reload(size_t maxConnections, size_t maxConnectionsPerAddress,
                                  const std::string& tlsCertFile, const std::string& tlsKeyFile) {
  std::shared_ptr<net::ssl::context> made;
  if (impl_->CurrentTls()) {
    if (base::Status s = Impl::MakeTls(tlsCertFile, tlsKeyFile, made); !s.ok()) return s;
  }
  impl_->slots.SetLimits(ConnectionRoom(maxConnections), maxConnectionsPerAddress);
  if (made) {
    std::lock_guard lock(impl_->tlsMutex);
    impl_->tls = made;
    impl_->tlsInUse.push_back(std::move(made));
  }
  return base::Status::Ok();
}

int HttpListener::port() const {
  return impl_->port;
}

}  // namespace server
