// A room game's certified result: what the room service saw of one game (its room, its players,
// the score of the score calls it relayed, the stages, how long it ran), signed with the server's
// sign-in key so that the leaderboard of any process of the cluster can check it. Every player of
// the game gets the same text and may post the score with it once.
//
//   rr1.<hex of the result's JSON>.<mac>
//
// mac is 64 lower-case hex digits of HMAC-SHA256 over everything before the last dot.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

inline constexpr int64_t kRoomResultSeconds = 24 * 3600;  // time to post it in

struct RoomResultPlayer {
  std::string accountId;  // the account of its session ticket; empty: a player let in unticketed
  std::string name;
  bool operator==(const RoomResultPlayer&) const = default;
};

struct RoomResult {
  std::string gameId;  // 16 random hex digits: the game, so that two games never share a result
  std::string room;
  std::vector<RoomResultPlayer> players;  // who was in the room when the game ended
  int64_t score = 0;
  int stages = 0;         // stages started
  double seconds = 0;     // from the start call to the game over, on the room service's clock
  int64_t expiresAt = 0;  // Unix seconds
};

std::string IssueRoomResult(const std::string& key, const RoomResult& result);
// The result this key signed, unexpired at `now`; nullopt for anything else.
std::optional<RoomResult> VerifyRoomResult(const std::string& key, std::string_view text, int64_t now);

}  // namespace server
