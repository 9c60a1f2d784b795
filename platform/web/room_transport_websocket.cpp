// The room client's link in the browser: a WebSocket to /rooms on the page's own server, one
// binary message a room message. The server closes with 4000 plus the ENet disconnect data, so
// the client reads the same reasons as over ENet. Built only into the browser game.
// The desktop build compiles this folder to nothing.
#ifdef __EMSCRIPTEN__

#include <emscripten/emscripten.h>
#include <emscripten/websocket.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "platform/rooms/room_transport.h"

namespace platform {
namespace {

constexpr unsigned short kCloseCodeBase = 4000;

// ws://HOST or wss://HOST of the page's own origin (no eval: the page's policy forbids it).
// clang-format off
EM_JS(char*, PageSocketOrigin, (), {
  return allocateUTF8((location.protocol == 'https:' ? 'wss://' : 'ws://') + location.host);
});
// clang-format on

// The room service of the page's server; a port names the server's loop that serves a room
// (after RoomServedElsewhere).
std::string RoomsUrl(uint16_t port) {
  char* origin = PageSocketOrigin();
  std::string url = std::string(origin) + "/rooms";
  free(origin);
  if (port != 0) url += "?port=" + std::to_string(port);
  return url;
}

class WebSocketRoomTransport final : public RoomTransport {
 public:
  ~WebSocketRoomTransport() override { Close(1000); }

  bool Connect(const std::string&, uint16_t port, const RoomTransportTimeouts&) override {
    Close(1000);
    EmscriptenWebSocketCreateAttributes attributes;
    emscripten_websocket_init_create_attributes(&attributes);
    std::string url = RoomsUrl(port);
    attributes.url = url.c_str();
    attributes.protocols = nullptr;
    socket_ = emscripten_websocket_new(&attributes);
    if (socket_ <= 0) return false;
    emscripten_websocket_set_onopen_callback(socket_, this, OnOpen);
    emscripten_websocket_set_onmessage_callback(socket_, this, OnMessage);
    emscripten_websocket_set_onclose_callback(socket_, this, OnClose);
    return true;
  }

  bool Send(std::span<const uint8_t> bytes) override {
    if (socket_ <= 0 || !open_) return false;
    return emscripten_websocket_send_binary(socket_, const_cast<uint8_t*>(bytes.data()),
                                            static_cast<uint32_t>(bytes.size())) == EMSCRIPTEN_RESULT_SUCCESS;
  }

  void Disconnect() override {
    if (socket_ > 0) emscripten_websocket_close(socket_, 1000, "goodbye");
  }

  void DropSilently() override {
    Close(1000);
    events_.clear();
  }

  void Poll(const std::function<void(const Event&)>& onEvent, uint32_t) override {
    while (!events_.empty()) {
      Queued queued = std::move(events_.front());
      events_.pop_front();
      Event event{queued.type, queued.bytes, queued.disconnectData};
      onEvent(event);
    }
  }

 private:
  struct Queued {
    EventType type;
    std::vector<uint8_t> bytes;
    uint32_t disconnectData = 0;
  };

  void Close(unsigned short code) {
    if (socket_ <= 0) return;
    emscripten_websocket_close(socket_, code, "");
    emscripten_websocket_delete(socket_);
    socket_ = 0;
    open_ = false;
  }

  static EM_BOOL OnOpen(int, const EmscriptenWebSocketOpenEvent*, void* self) {
    auto* t = static_cast<WebSocketRoomTransport*>(self);
    t->open_ = true;
    t->events_.push_back({EventType::Connected, {}, 0});
    return EM_TRUE;
  }
  static EM_BOOL OnMessage(int, const EmscriptenWebSocketMessageEvent* e, void* self) {
    auto* t = static_cast<WebSocketRoomTransport*>(self);
    // A text frame is no message of the protocol; an empty one decodes as nothing and is dropped.
    std::vector<uint8_t> bytes;
    if (!e->isText) bytes.assign(e->data, e->data + e->numBytes);
    t->events_.push_back({EventType::Received, std::move(bytes), 0});
    return EM_TRUE;
  }
  static EM_BOOL OnClose(int, const EmscriptenWebSocketCloseEvent* e, void* self) {
    auto* t = static_cast<WebSocketRoomTransport*>(self);
    uint32_t data =
        e->code > kCloseCodeBase && e->code < kCloseCodeBase + 1000 ? e->code - kCloseCodeBase : 0;
    t->open_ = false;
    t->events_.push_back({EventType::Disconnected, {}, data});
    return EM_TRUE;
  }

  EMSCRIPTEN_WEBSOCKET_T socket_ = 0;
  bool open_ = false;
  std::deque<Queued> events_;
};

}  // namespace

std::unique_ptr<RoomTransport> MakeRoomTransport() {
  return std::make_unique<WebSocketRoomTransport>();
}

}  // namespace platform

#endif  // __EMSCRIPTEN__
