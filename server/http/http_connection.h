// One client connection of the HTTP service, plain or TLS, driven by Asio on a strand: it waits
// for a request under the idle deadline, reads its header under the header deadline and its body
// under the body deadline, hands it to the routes and writes the answer under the write deadline.
// Nothing here blocks: a connection that waits, for the client or for a password hash, holds
// memory and a socket, never a thread. Included only by http_listener.cpp.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "server/http/address_slots.h"
#include "server/http/http_limits.h"
#include "server/http/http_metrics.h"
#include "server/http/http_request.h"
#include "server/http/http_wire.h"
#include "server/http/pending_handshakes.h"
#include "server/http/proxy_header.h"
#include "server/http/request_parser.h"
#include "server/http/trusted_proxies.h"
#include "server/http/websocket_endpoint.h"

namespace server {

using HttpDispatch = std::function<void(HttpRequest, HttpRespond)>;

// What every connection shares with the listener; the listener outlives its connections.
struct ConnectionContext {
  HttpLimits limits;
  HttpDispatch dispatch;
  ConnectionStats& stats;
  // Requests read and not yet answered (or given up), so that a stop can wait for them.
  mutable std::atomic<int> unanswered{0};
  // Set when the service stops: answers close their connection instead of keeping it.
  mutable std::atomic<bool> stopping{false};
  // Whose PROXY header and forwarded headers name the client; null or empty: nobody's.
  const TrustedProxies* trusted = nullptr;
  // Takes the upgrades it answers (the room service at /rooms); null: every upgrade is an HTTP request.
  WebSocketEndpoint* websocket = nullptr;
};

// Counts one request as unanswered for as long as any copy of it lives: in the handler's answer,
// in the answer on its way to the connection's strand and in the write under way.
class Unanswered {
 public:
  explicit Unanswered(std::atomic<int>& count) : count_(count) { ++count_; }
  ~Unanswered() { --count_; }
  Unanswered(const Unanswered&) = delete;
  Unanswered& operator=(const Unanswered&) = delete;

 private:
  std::atomic<int>& count_;
};

template <class Stream>
class HttpConnection : public std::enable_shared_from_this<HttpConnection<Stream>> {
 public:
  static constexpr bool kTls = !std::is_same_v<Stream, boost::beast::tcp_stream>;

  template <class... StreamArgs>
  HttpConnection(const ConnectionContext& context, AddressSlot slot, StreamArgs&&... streamArgs)
      : context_(context), slot_(std::move(slot)), stream_(std::forward<StreamArgs>(streamArgs)...) {
    buffer_.max_size(ReadBufferBytes(context_.limits));
  }
  ~HttpConnection() {
    if (pending_) pending_->Remove(pendingId_);
  }

  void Run() {
    boost::asio::dispatch(stream_.get_executor(), [self = this->shared_from_this()] { self->OnStart(); });
  }
  // The handshake's place among those under way, given back when the handshake ends either way;
  // until then it is among `pending`, where a newcomer may close it to take its place.
  void HoldHandshakeSlot(AddressSlot slot, PendingHandshakes& pending) {
    handshakeSlot_.emplace(std::move(slot));
    pending_ = &pending;
    std::weak_ptr<HttpConnection> weak = this->shared_from_this();
    pendingId_ = pending.Add([weak] {
      if (auto self = weak.lock()) {
        auto executor = self->stream_.get_executor();
        // The last reference may go with the handler, on the connection's strand.
        boost::asio::post(executor, [self = std::move(self)] { self->Close(); });
      }
    });
  }

 private:
  using error_code = boost::beast::error_code;

  // After an answer that closes the connection, what the client may still send us to read and
  // discard, so that its unread bytes do not turn our close into a reset that loses the answer.
  static constexpr size_t kDrainBytes = 64 * 1024;

  boost::beast::tcp_stream& Lowest() { return boost::beast::get_lowest_layer(stream_); }

  void OnStart() {
    if (context_.trusted && context_.trusted->Contains(slot_.address())) return ReadProxyHeader();
    StartStream();
  }

  // A trusted proxy's connection may open with a PROXY header that names the client; the bytes
  // after it (the TLS handshake or the first request) stay in the buffer for what follows.
  void ReadProxyHeader() {
    Lowest().expires_after(context_.limits.headerTimeout);
    Lowest().async_read_some(buffer_.prepare(kMaxProxyHeaderBytes),
                             [self = this->shared_from_this()](error_code ec, size_t bytes) {
                               if (ec) {
                                 if (ec == boost::beast::error::timeout)
                                   ++self->context_.stats.headerTimeouts;
                                 return self->Close();
                               }
                               self->buffer_.commit(bytes);
                               self->OnProxyBytes();
                             });
  }

  void OnProxyBytes() {
    auto data = buffer_.cdata();
    ProxyHeader header = ParseProxyHeader(
        {static_cast<const uint8_t*>(data.data()), std::min(data.size(), kMaxProxyHeaderBytes)});
    switch (header.state) {
      case ProxyHeader::State::NeedMore:
        return ReadProxyHeader();
      case ProxyHeader::State::Bad:
        return Close();
      case ProxyHeader::State::Absent:
        return StartStream();
      case ProxyHeader::State::Done:
        buffer_.consume(header.length);
        if (header.client && !slot_.MoveTo(*header.client)) return Close();  // that client is at its cap
        return StartStream();
    }
  }

  void StartStream() {
    if constexpr (kTls) {
      Lowest().expires_after(context_.limits.headerTimeout);
      stream_.async_handshake(boost::asio::ssl::stream_base::server, buffer_.data(),
                              [self = this->shared_from_this()](error_code ec, size_t used) {
                                self->handshakeSlot_.reset();
                                self->pending_->Remove(self->pendingId_);
                                self->pending_ = nullptr;
                                if (ec) {
                                  if (ec == boost::beast::error::timeout)
                                    ++self->context_.stats.headerTimeouts;
                                  ++self->context_.stats.handshakeFailures;
                                  return self->Close();
                                }
                                self->buffer_.consume(used);
                                self->ReadIdle();
                              });
    } else {
      ReadIdle();
    }
  }

  void ReadIdle() {
    if (buffer_.size() > 0) return ReadHeader();  // the next request came with the last one
    Lowest().expires_after(context_.limits.idleTimeout);
    stream_.async_read_some(buffer_.prepare(kFirstReadBytes),
                            [self = this->shared_from_this()](error_code ec, size_t bytes) {
                              if (ec) {
                                if (ec == boost::beast::error::timeout) ++self->context_.stats.idleTimeouts;
                                return self->Close();
                              }
                              self->buffer_.commit(bytes);
                              self->ReadHeader();
                            });
  }

  void ReadHeader() {
    head_ = false;  // an error answer to this request has its body, whatever the last one was
    parser_.emplace(context_.limits.maxHeaderBytes, context_.limits.maxHeaderFields, kMaxBodyBytes);
    Lowest().expires_after(context_.limits.headerTimeout);
    boost::beast::http::async_read_header(stream_, buffer_, *parser_,
                                          [self = this->shared_from_this()](error_code ec, size_t) {
                                            if (ec)
                                              return self->Fail(ec, self->context_.stats.headerTimeouts);
                                            self->OnHeader();
                                          });
  }

  void OnHeader() {
    if (parser_->is_done()) return Dispatch();
    std::string expect = parser_->request().Header("Expect");
    std::transform(expect.begin(), expect.end(), expect.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (expect != "100-continue") return ReadBody();
    static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
    Lowest().expires_after(context_.limits.writeTimeout);
    boost::asio::async_write(stream_, boost::asio::buffer(kContinue),
                             [self = this->shared_from_this()](error_code ec, size_t) {
                               if (ec) return self->Close();
                               self->ReadBody();
                             });
  }

  void ReadBody() {
    Lowest().expires_after(context_.limits.bodyTimeout);
    boost::beast::http::async_read(stream_, buffer_, *parser_,
                                   [self = this->shared_from_this()](error_code ec, size_t) {
                                     if (ec) return self->Fail(ec, self->context_.stats.bodyTimeouts);
                                     self->Dispatch();
                                   });
  }

  // A read that ended in an error: a deadline or a vanished client closes the connection; a request
  // we will not take gets an answer that says why, then the connection closes.
  void Fail(error_code ec, std::atomic<uint64_t>& timeouts) {
    if (ec == boost::beast::error::timeout) {
      ++timeouts;
      return Close();
    }
    std::optional<HttpResponse> answer = AnswerToUnreadRequest(ec, context_.limits, context_.stats);
    if (!answer) return Close();
    if (parser_) version_ = parser_->version();
    keepAlive_ = false;
    Write(std::move(*answer));
  }

  void Dispatch() {
    HttpRequest request = std::move(parser_->request());
    request.remoteAddress = slot_.address();
    if (context_.trusted)
      if (std::optional<std::string> client = ForwardedClient(request, slot_.address(), *context_.trusted))
        request.remoteAddress = *client;
    keepAlive_ = parser_->keep_alive();
    version_ = parser_->version();
    head_ = request.method == "HEAD";
    parser_.reset();
    if (context_.websocket && !context_.stopping && context_.websocket->Takes(request)) {
      // The socket leaves this connection, which ends once this handler returns.
      Lowest().expires_never();
      return context_.websocket->Accept(std::move(stream_), std::move(request), std::move(slot_));
    }
    auto answered = std::make_shared<std::atomic<bool>>(false);
    auto unanswered = std::make_shared<Unanswered>(context_.unanswered);
    HttpRespond respond = [self = this->shared_from_this(), answered, unanswered](HttpResponse response) {
      if (answered->exchange(true)) return;  // a second answer to one request is dropped
      boost::asio::post(self->stream_.get_executor(),
                        [self, unanswered, response = std::move(response)]() mutable {
                          self->writing_ = std::move(unanswered);
                          self->Write(std::move(response));
                        });
    };
    context_.dispatch(std::move(request), std::move(respond));
  }

  void Write(HttpResponse answer) {
    namespace http = boost::beast::http;
    keepAlive_ = keepAlive_ && !context_.stopping;
    response_.emplace(ToWire(std::move(answer), version_, keepAlive_, head_));
    Lowest().expires_after(context_.limits.writeTimeout);
    http::async_write(stream_, *response_, [self = this->shared_from_this()](error_code ec, size_t) {
      self->writing_.reset();
      if (ec) {
        if (ec == boost::beast::error::timeout) ++self->context_.stats.writeTimeouts;
        return self->Close();
      }
      self->OnWritten();
    });
  }

  void OnWritten() {
    response_.reset();
    if (!keepAlive_) return Shutdown();
    if (buffer_.size() == 0) buffer_.shrink_to_fit();  // an idle connection keeps no read buffer
    ReadIdle();
  }

  // Ends the connection after its last answer: TLS says goodbye; plain TCP sends its FIN first and
  // reads what the client still sends until it closes too, within a short deadline.
  void Shutdown() {
    Lowest().expires_after(
        std::min<std::chrono::milliseconds>(context_.limits.headerTimeout, std::chrono::milliseconds(1000)));
    if constexpr (kTls) {
      stream_.async_shutdown([self = this->shared_from_this()](error_code) { self->Close(); });
    } else {
      error_code ignored;
      Lowest().socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
      Drain();
    }
  }

  void Drain() {
    buffer_.clear();
    Lowest().async_read_some(buffer_.prepare(std::min<size_t>(4096, buffer_.max_size())),
                             [self = this->shared_from_this()](error_code ec, size_t bytes) {
                               self->drained_ += bytes;
                               if (ec || self->drained_ >= kDrainBytes) return self->Close();
                               self->Drain();
                             });
  }

  void Close() {
    error_code ignored;
    Lowest().socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
    Lowest().close();
  }

  const ConnectionContext& context_;
  AddressSlot slot_;
  std::optional<AddressSlot> handshakeSlot_;
  PendingHandshakes* pending_ = nullptr;  // while the handshake is under way
  uint64_t pendingId_ = 0;
  Stream stream_;
  boost::beast::flat_buffer buffer_;
  std::optional<RequestParser> parser_;
  std::optional<WireResponse> response_;
  std::shared_ptr<Unanswered> writing_;  // the request whose answer is being written
  int version_ = 11;
  bool keepAlive_ = false;
  bool head_ = false;
  size_t drained_ = 0;
};

}  // namespace server
