#include "server/rooms/room_websocket.h"

#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <deque>
#include <optional>
#include <vector>

namespace rooms {

namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;

namespace {

// Messages up to this size are read whole and handed to the service, which refuses any over
// kMaxClientMessageBytes (code 22) before it closes; a larger one breaks the read at once.
constexpr size_t kMaxReadBytes = 64 * 1024;

// What a room loop holds of a connection. The loop locks it to call it, so it may outlive the
// connection a moment, on the loop's thread: it owns nothing of the listener's. The connection
// (its socket and its slot are the listener's) is reached weakly and only while the listener
// runs, under the gate, so a loop never ends up its last owner once the listener's I/O is gone.
template <class Session>
class SessionLink final : public RoomLink {
 public:
  SessionLink(std::weak_ptr<Session> session, std::shared_ptr<RoomWebSocketEndpoint::Gate> gate)
      : session_(std::move(session)), gate_(std::move(gate)) {}

  void Deliver(std::span<const uint8_t> bytes) override {
    std::lock_guard lock(gate_->mutex);
    if (!gate_->open) return;
    if (auto session = session_.lock()) session->Deliver(bytes);
  }
  void Close(DisconnectReason reason) override {
    std::lock_guard lock(gate_->mutex);
    if (!gate_->open) return;
    if (auto session = session_.lock()) session->Close(reason);
  }

 private:
  std::weak_ptr<Session> session_;
  std::shared_ptr<RoomWebSocketEndpoint::Gate> gate_;
};

template <class Stream>
class RoomWebSocketSession final : public std::enable_shared_from_this<RoomWebSocketSession<Stream>> {
 public:
  RoomWebSocketSession(Stream stream, server::AddressSlot slot, std::shared_ptr<RoomLinks> links,
                       const RoomWebSocketOptions& options, std::shared_ptr<RoomWebSocketEndpoint::Gate> gate)
      : ws_(std::move(stream)),
        slot_(std::move(slot)),
        links_(std::move(links)),
        options_(options),
        gate_(std::move(gate)) {}

  void Start(const server::HttpRequest& request) {
    // The client a trusted balancer names, as the HTTP routes see it; else the socket's peer.
    address_ = request.remoteAddress.empty() ? slot_.address() : request.remoteAddress;
    namespace http = beast::http;
    http::request<http::empty_body> upgrade;
    upgrade.method(http::verb::get);
    upgrade.target(request.target);
    upgrade.version(11);
    for (const auto& [name, value] : request.headers) upgrade.insert(name, value);
    ws_.set_option(websocket::stream_base::timeout{options_.handshakeTimeout, options_.idleTimeout, true});
    ws_.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& res) { res.set(http::field::server, "sortsmash-server"); }));
    ws_.read_message_max(kMaxReadBytes);
    ws_.binary(true);
    bool known = links_ != nullptr;
    ws_.async_accept(upgrade, [self = this->shared_from_this(), known](beast::error_code ec) {
      if (ec) return;
      if (!known) {  // a port of no loop of this server, or the room service is not running
        self->closeReason_ = DisconnectReason::ShuttingDown;
        return self->CloseNow();
      }
      self->link_ = std::make_shared<SessionLink<RoomWebSocketSession>>(self, self->gate_);
      self->id_ = self->links_->Connect(self->link_, self->address_);
      self->Read();
    });
  }

  // The loop's thread, through the link while the listener runs: everything moves to the
  // connection's strand.
  void Deliver(std::span<const uint8_t> bytes) {
    boost::asio::post(ws_.get_executor(),
                      [self = this->shared_from_this(),
                       message = std::vector<uint8_t>(bytes.begin(), bytes.end())]() mutable {
                        self->Queue(std::move(message));
                      });
  }

  void Close(DisconnectReason reason) {
    boost::asio::post(ws_.get_executor(), [self = this->shared_from_this(), reason] {
      if (self->closeReason_ || self->broken_) return;
      self->closeReason_ = reason;
      if (!self->writing_) self->CloseNow();
    });
  }

 private:
  void Read() {
    ws_.async_read(buffer_, [self = this->shared_from_this()](beast::error_code ec, size_t) {
      if (ec) {
        if (ec == websocket::error::message_too_big) self->links_->TooLarge(self->id_, kMaxReadBytes + 1);
        self->broken_ = true;
        return self->links_->Gone(self->id_);
      }
      auto data = self->buffer_.cdata();
      const auto* begin = static_cast<const uint8_t*>(data.data());
      // A text frame is not a message of the protocol: the service counts it as a malformed one.
      std::vector<uint8_t> message;
      if (self->ws_.got_binary()) message.assign(begin, begin + data.size());
      self->buffer_.consume(self->buffer_.size());
      self->links_->Receive(self->id_, std::move(message));
      self->Read();
    });
  }

  void Queue(std::vector<uint8_t> message) {
    if (closeReason_ || broken_) return;
    queuedBytes_ += message.size();
    queue_.push_back(std::move(message));
    if (queuedBytes_ > options_.maxQueuedBytes) {
      // A client that does not read: dropped as a silent ENet peer would be.
      broken_ = true;
      beast::error_code ignored;
      beast::get_lowest_layer(ws_).socket().close(ignored);
      return;
    }
    if (!writing_) WriteNext();
  }

  void WriteNext() {
    writing_ = true;
    ws_.async_write(boost::asio::buffer(queue_.front()),
                    [self = this->shared_from_this()](beast::error_code ec, size_t) {
                      self->writing_ = false;
                      self->queuedBytes_ -= self->queue_.front().size();
                      self->queue_.pop_front();
                      if (ec) return;  // the read fails too and says so
                      if (!self->queue_.empty()) return self->WriteNext();
                      if (self->closeReason_) self->CloseNow();
                    });
  }

  void CloseNow() {
    websocket::close_reason why(static_cast<uint16_t>(kCloseCodeBase + static_cast<uint32_t>(*closeReason_)));
    ws_.async_close(why, [self = this->shared_from_this()](beast::error_code) {});
  }

  websocket::stream<Stream> ws_;
  server::AddressSlot slot_;
  std::shared_ptr<RoomLinks> links_;
  RoomWebSocketOptions options_;
  std::shared_ptr<RoomWebSocketEndpoint::Gate> gate_;
  std::shared_ptr<SessionLink<RoomWebSocketSession>> link_;  // what the loop holds, weakly
  std::string address_;
  PeerId id_ = 0;
  beast::flat_buffer buffer_;
  std::deque<std::vector<uint8_t>> queue_;
  size_t queuedBytes_ = 0;
  bool writing_ = false;
  bool broken_ = false;
  std::optional<DisconnectReason> closeReason_;
};

}  // namespace

RoomWebSocketEndpoint::RoomWebSocketEndpoint(const RoomServer& rooms, RoomWebSocketOptions options)
    : rooms_(rooms), options_(options) {}

bool RoomWebSocketEndpoint::Takes(const server::HttpRequest& request) const {
  std::string path = request.target.substr(0, request.target.find('?'));
  return path == "/rooms" && server::IsWebSocketUpgrade(request);
}

template <class Stream>
void RoomWebSocketEndpoint::Start(Stream stream, server::HttpRequest request, server::AddressSlot slot) {
  std::string path;
  std::vector<std::string> segments;
  std::map<std::string, std::string> query;
  uint16_t port = 0;
  bool readable = server::ParseTarget(request.target, path, segments, query);
  if (auto it = query.find("port"); readable && it != query.end()) {
    char* end = nullptr;
    unsigned long wanted = std::strtoul(it->second.c_str(), &end, 10);
    readable = !it->second.empty() && *end == '\0' && wanted > 0 && wanted <= 65535;
    port = static_cast<uint16_t>(wanted);
  }
  std::shared_ptr<RoomLinks> links = readable ? rooms_.LinksForPort(port) : nullptr;
  std::shared_ptr<Gate> gate;
  {
    std::lock_guard lock(gateMutex_);
    gate = gate_;
  }
  std::make_shared<RoomWebSocketSession<Stream>>(std::move(stream), std::move(slot), std::move(links),
                                                 options_, std::move(gate))
      ->Start(request);
}

void RoomWebSocketEndpoint::Stopping() {
  std::shared_ptr<Gate> closing;
  {
    std::lock_guard lock(gateMutex_);
    closing = std::exchange(gate_, std::make_shared<Gate>());  // a later listener starts afresh
  }
  std::lock_guard lock(closing->mutex);
  closing->open = false;
}

void RoomWebSocketEndpoint::Accept(server::PlainStream stream, server::HttpRequest request,
                                   server::AddressSlot slot) {
  Start(std::move(stream), std::move(request), std::move(slot));
}

void RoomWebSocketEndpoint::Accept(server::TlsStream stream, server::HttpRequest request,
                                   server::AddressSlot slot) {
  Start(std::move(stream), std::move(request), std::move(slot));
}

}  // namespace rooms
