// A WebSocket service on the HTTP port. A connection whose request asks to upgrade, on a path the
// endpoint takes, hands its socket (plain or TLS) and its slot over to the endpoint, which answers
// the handshake and holds the connection from then on.
#pragma once

#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include "server/http/address_slots.h"
#include "server/http/http_request.h"

namespace server {

using PlainStream = boost::beast::tcp_stream;
using TlsStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;

class WebSocketEndpoint {
 public:
  virtual ~WebSocketEndpoint() = default;
  // True when the request is an upgrade this endpoint answers (its path, "Upgrade: websocket").
  virtual bool Takes(const HttpRequest& request) const = 0;
  // Called on the connection's strand; the slot keeps the connection counted while it lasts.
  virtual void Accept(PlainStream stream, HttpRequest request, AddressSlot slot) = 0;
  virtual void Accept(TlsStream stream, HttpRequest request, AddressSlot slot) = 0;
  // The listener is about to stop its I/O threads and let its connections go, the endpoint's
  // among them: from now on nothing may be handed to them from other threads.
  virtual void Stopping() {}
};

// True when the request asks for a WebSocket upgrade (GET, "Connection: upgrade",
// "Upgrade: websocket"; header values compared without regard to case).
bool IsWebSocketUpgrade(const HttpRequest& request);

}  // namespace server
