// One message of every type, with fields that use every value type, for codec tests and fuzzing.
#pragma once

#include <vector>

#include "protocol/room_protocol.h"

namespace rooms {

// Builds a new list on each call, so a caller may change its copy. The fuzz tests draw from it
// both for messages to mutate and for valid type bytes.
inline std::vector<Message> OneOfEach() {
  // The explicit int32_t and std::string fix which alternative of Value is stored, instead of
  // leaving the choice to conversion rules.
  Properties props = {{"owner", std::string("Ann")}, {"stage", int32_t(2)}, {"pos", Vec3{1, 2, 3}}};
  // Five single values, then an array of each of the same five types. Small edge cases are mixed
  // in: negative numbers, a two-byte character and an empty string inside an array.
  std::vector<Value> args = {int32_t(-5),
                             2.5f,
                             true,
                             std::string("t\xC3\xA9xt"),
                             Vec3{-1, 0, 1},
                             std::vector<int32_t>{1, 2},
                             std::vector<float>{0.5f},
                             std::vector<bool>{false, true},
                             std::vector<std::string>{"a", ""},
                             std::vector<Vec3>{{1, 1, 1}}};
  // The codec carries a sealed password as bytes; only the service opens it (sealed_password.h).
  const std::string sealed(kMinSealedPasswordBytes + 2, '\x9c');
  // The round-trip test compares the length of this list with the size of the Message variant, so
  // a new message type needs an entry here. Each entry must also pass the decoder's checks: names
  // within their limits and the sealed password above its minimum length, or that test fails on
  // valid input.
  return {Hello{"v1", 3, "Ann", "st1.ticket"},
          JoinLobby{},
          LeaveLobby{},
          SetPlayerName{"Bob"},
          CreateRoom{"BakeBottle", 5, true, false, sealed, props},
          JoinRoom{"BakeBottle", sealed},
          LeaveRoom{},
          SetRoomProperties{props},
          RemoteCall{7, "BallDirectionRPC", args},
          Instantiate{1001, "Crate", {1, 2, 3}, {0, 0, 0, 1}},
          DestroyObject{1001},
          SetRoomPassword{sealed},
          Welcome{3, "v1", RoomKey{1, 2, 3}, Challenge{9, 8, 7}},
          Refused{MessageType::JoinRoom, ErrorCode::RoomFull, "The room is full."},
          LobbyJoined{},
          LobbyLeft{},
          RoomList{true, true, {{"A", 1, 5, true, false, false}, {"B", 5, 5, false, true, true}}},
          JoinedRoom{"A", "rooms.example", 5056, 5, true, 1, 1, {{1, "Ann"}, {2, "Bob"}}, props},
          LeftRoom{},
          PlayerJoined{{2, "Bob"}},
          PlayerLeft{2},
          PlayerRenamed{{2, "Robert"}},
          MasterChanged{2},
          RoomPropertiesChanged{1, props},
          RemoteCallEvent{1, 7, "BallDirectionRPC", args},
          InstantiateEvent{1, 1001, "Crate", {1, 2, 3}, {0, 0.7f, 0, 0.7f}},
          DestroyEvent{1001},
          RoomServedElsewhere{MessageType::CreateRoom, "A", "", 5057},
          GameResult{"rr1.00ff.mac"}};
}

}  // namespace rooms
