// The transport of the HTTP service, on Boost.Beast and Asio: one listening socket and a few I/O
// threads that hold every connection, plain or TLS, each under the limits of HttpLimits. It knows
// nothing of the routes: each request goes to `dispatch`, which answers through its HttpRespond.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "base/status.h"
#include "server/http/http_limits.h"
#include "server/http/http_request.h"
#include "server/http/trusted_proxies.h"
#include "server/http/websocket_endpoint.h"

namespace server {

struct ConnectionStats;

struct HttpListenerOptions {
  std::string host = "0.0.0.0";
  int port = 0;  // 0: any free port
  size_t threads = 2;
  HttpLimits limits;
  std::string tlsCertFile;  // both set: TLS; both empty: plain HTTP
  std::string tlsKeyFile;
  std::shared_ptr<WebSocketEndpoint> websocket;  // null: no upgrades taken
  TrustedProxies trustedProxies;                 // whose PROXY header and forwarded headers name the client
};

class HttpListener {
 public:
  HttpListener(HttpListenerOptions options, std::function<void(HttpRequest, HttpRespond)> dispatch,
               ConnectionStats& stats);
  ~HttpListener();
  HttpListener(const HttpListener&) = delete;
  HttpListener& operator=(const HttpListener&) = delete;

  // Binds and listens ("PortUnavailable" when the address is taken), loads the TLS certificate
  // ("TlsUnavailable" when it cannot) and starts the I/O threads.
  base::Status Start();
  // Takes no more connections and closes each after its next answer, then waits up to `timeout`
  // for every request already read to be answered.
  void Drain(std::chrono::milliseconds timeout);
  // Stops the threads; connections close when the listener goes, answers still to come are dropped.
  void Stop();
  // A reload: new connection caps, and a new certificate and key (both files read again, even
  // when their names are the same) for the connections accepted from now on; open connections
  // keep theirs. A listener started without TLS stays so. On a failure nothing changes.
  base::Status Reload(size_t maxConnections, size_t maxConnectionsPerAddress, const std::string& tlsCertFile,
                      const std::string& tlsKeyFile);
  int port() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace server
