// A real account server and a real room service that share the server's key, as the processes
// of one host do, and players with accounts: signed in, logged in, their tickets in their Hellos.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/rooms/room_test_harness.h"
#include "protocol/room_codec.h"
#include "server/leaderboard/leaderboard_service.h"
#include "server/test_http_server.h"

namespace rooms_test {

struct Account {
  std::string username;
  std::string ticket;
  std::string scoreToken;  // the sign-in's, for the leaderboard
};

class TicketedRoomsFixture : public RoomsFixture {
 protected:
  TicketedRoomsFixture() {
    accounts_.Start();
    configure_ = [this](rooms::RoomServerOptions& o) {
      o.service.allowUnticketed = false;
      o.service.ticketKey = accounts_.server().sessionTicketKey();
      o.service.endedTickets = accounts_.server().endedTickets();
      o.service.unixSeconds = [this] { return accounts_.now.load(); };
    };
  }

  // Signs a device in and opens its account, as the game does.
  Account Open(const std::string& displayName, const std::string& deviceKey) {
    auto signIn = accounts_.SignIn(deviceKey, displayName);
    EXPECT_EQ(signIn.status, 200) << signIn.text;
    auto opened = accounts_.LoginWithGameServices(signIn.body.value("identityToken", ""),
                                                  std::string(64, deviceKey.back()));
    EXPECT_EQ(opened.status, 200) << opened.text;
    return {opened.body.value("username", ""), opened.body.value("sessionTicket", ""),
            signIn.body.value("token", "")};
  }

  TestPeer& Greet(const std::string& name, const std::string& ticket) {
    TestPeer& p = MakePeer(name);
    p->SetSessionTicket(ticket);
    EXPECT_TRUE(p->ConnectUsingSettings("v1"));
    EXPECT_TRUE(Until([&] { return p.connected || p.failCause != platform::DisconnectCause::None; }));
    return p;
  }

  static rooms::ErrorCode HelloRefusal(const TestPeer& p) {
    for (const auto& bytes : p.received) {
      rooms::DecodeResult decoded = rooms::Decode(bytes);
      if (auto* refused = std::get_if<rooms::Refused>(&decoded.message);
          decoded.ok && refused && refused->request == rooms::MessageType::Hello)
        return refused->code;
    }
    return rooms::ErrorCode::None;
  }

  server::testing::TestHttpServer accounts_;
};

}  // namespace rooms_test
