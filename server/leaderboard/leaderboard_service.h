// Leaderboard logic: a signed-in game-services player posts scores, the board keeps each player's
// best, and anyone reads the top of a board. A score is taken only with its proof: a room game's
// with the result the room service signed (once per player), a single-player game's within what a
// game of its length can give. Room games and single-player games have boards of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/store/store.h"

namespace server {

inline constexpr int kLeaderboardDefaultLimit = 10;
inline constexpr int kLeaderboardMaxLimit = 100;
inline constexpr double kMaxSinglePlayerGameSeconds = 24 * 3600;

// The most a single-player game of `gameSeconds` can score. Every point is one ball's hit on a
// prop, one ball at a time, and every throw is followed by a cooldown of at least 0.5 s before the
// next (2 s after a throw at a good prop); a tap on the rat throws nothing that scores. So at most
// one scoring hit every half second from the first throw at 0 s: floor(2 x seconds) + 1.
int64_t MaxSinglePlayerScore(double gameSeconds);

// The board of a kind: single-player games keep the identifier, room games a name no identifier
// can have ("room:" and it), so the two never mix.
std::string RoomBoardOf(const std::string& boardId);

struct ScoreProof {
  std::optional<double> gameSeconds;  // a single-player game's length in game seconds
  std::string roomResult;             // a room game's signed result
};

class LeaderboardService {
 public:
  LeaderboardService(Store& store, std::function<int64_t()> nowSeconds, std::string resultKey,
                     std::string titleId);

  // Unauthenticated ("Unauthorized") unless `token` is a live game-services sign-in; then the
  // proof's refusals: ResultRequired, InvalidResult, ResultUsed, ScoreOutOfBounds.
  base::StatusOr<ScoreResult> SubmitScore(const std::string& token, const std::string& boardId, int64_t score,
                                          const ScoreProof& proof);
  base::StatusOr<std::vector<BoardEntry>> Top(const std::string& boardId, int limit);

 private:
  base::StatusOr<ScoreResult> SubmitRoomScore(const std::string& gameServicesPlayerId,
                                              const std::string& boardId, int64_t score,
                                              const std::string& resultText, int64_t now);

  Store& store_;
  std::function<int64_t()> now_;
  std::string resultKey_;  // the server's sign-in key: it signs room results
  std::string titleId_;
};

}  // namespace server
