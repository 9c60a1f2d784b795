// A bare WebSocket client of the room service at /rooms on a real HTTP port, for tests of the
// wire: it sends any bytes as one binary (or text) frame, records every message it decodes and
// the close code, and waits on its socket up to a deadline that only stops a broken test.
#pragma once

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "protocol/room_codec.h"

namespace rooms {

class WebSocketRoomClient {
 public:
  static constexpr auto kGiveUp = std::chrono::seconds(30);  // loopback answers in milliseconds

  // Connects and upgrades; false (with the reason in `error`) when the handshake fails.
  bool Connect(int port, const std::string& target = "/rooms") {
    namespace beast = boost::beast;
    try {
      boost::asio::ip::tcp::resolver resolver(io_);
      beast::get_lowest_layer(ws_).connect(resolver.resolve("127.0.0.1", std::to_string(port)));
      ws_.handshake("127.0.0.1:" + std::to_string(port), target);
      ws_.binary(true);
      return true;
    } catch (const std::exception& e) {
      error = e.what();
      return false;
    }
  }
  // Connects and says hello; true once welcomed.
  bool Join(int port, const std::string& name, const std::string& target = "/rooms") {
    if (!Connect(port, target)) return false;
    Send(Hello{"v1", 0, name});
    return WaitUntil([&] { return Has<Welcome>(); });
  }

  void Send(const Message& m) { SendBytes(Encode(m)); }
  void SendBytes(const std::vector<uint8_t>& bytes, bool binary = true) {
    boost::beast::error_code ec;
    ws_.binary(binary);
    ws_.write(boost::asio::buffer(bytes), ec);
  }

  // Reads one message; false once the connection has closed (closeCode tells how) or the
  // deadline has passed.
  bool ReadOne(std::chrono::steady_clock::time_point deadline) {
    if (closed) return false;
    namespace beast = boost::beast;
    beast::flat_buffer buffer;
    beast::error_code result;
    bool done = false;
    ws_.async_read(buffer, [&](beast::error_code ec, size_t) {
      result = ec;
      done = true;
    });
    io_.restart();
    io_.run_until(deadline);
    if (!done) {  // a broken test: give up on the connection
      beast::get_lowest_layer(ws_).cancel();
      io_.restart();
      io_.run();
      closed = true;
      return false;
    }
    if (result) {
      closed = true;
      closeCode = ws_.reason().code;
      return false;
    }
    auto data = buffer.cdata();
    DecodeResult d = Decode({static_cast<const uint8_t*>(data.data()), data.size()});
    if (d.ok) inbox.push_back(std::move(d.message));
    return true;
  }
  // Reads until `done` holds or the connection closes; the deadline only stops a broken test.
  bool WaitUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + kGiveUp;
    while (!done())
      if (!ReadOne(deadline)) break;
    return done();
  }
  bool WaitClosed() {
    return WaitUntil([&] { return closed; });
  }
  void Close() {
    boost::beast::error_code ec;
    ws_.close(boost::beast::websocket::close_code::normal, ec);
  }

  template <class T>
  bool Has() const {
    for (const Message& m : inbox)
      if (std::holds_alternative<T>(m)) return true;
    return false;
  }
  template <class T>
  std::vector<T> All() const {
    std::vector<T> out;
    for (const Message& m : inbox)
      if (auto* t = std::get_if<T>(&m)) out.push_back(*t);
    return out;
  }

  std::vector<Message> inbox;
  bool closed = false;
  uint16_t closeCode = 0;
  std::string error;

 private:
  boost::asio::io_context io_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_{io_};
};

}  // namespace rooms
