// Leaderboard logic: a signed-in game-services player posts scores, the board keeps each player's
// best, and anyone reads the top of a board.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "server/store/store.h"

namespace server {

inline constexpr int kLeaderboardDefaultLimit = 10;
inline constexpr int kLeaderboardMaxLimit = 100;

class LeaderboardService {
 public:
  LeaderboardService(Store& store, std::function<int64_t()> nowSeconds);

  // Unauthenticated ("Unauthorized") unless `token` is a live game-services sign-in.
  base::StatusOr<ScoreResult> SubmitScore(const std::string& token, const std::string& boardId,
                                          int64_t score);
  base::StatusOr<std::vector<BoardEntry>> Top(const std::string& boardId, int limit);

 private:
  Store& store_;
  std::function<int64_t()> now_;
};

}  // namespace server
