#include "server/leaderboard/leaderboard_service.h"

#include "base/secret_text.h"

namespace server {

LeaderboardService::LeaderboardService(Store& store, std::function<int64_t()> nowSeconds)
    : store_(store), now_(std::move(nowSeconds)) {}

base::StatusOr<ScoreResult> LeaderboardService::SubmitScore(const std::string& token,
                                                            const std::string& boardId, int64_t score) {
  int64_t now = now_();
  base::Status unauthorized = base::Status::Error(base::StatusCode::Unauthenticated, "Unauthorized",
                                                  "Sign in to the game services before posting a score.");
  if (token.empty()) return unauthorized;
  auto session = store_.FindSession(base::SecretDigest(token), now);
  if (!session.ok()) return session.status();
  if (!session.value() || session.value()->kind != SessionKind::GameServices) return unauthorized;
  return store_.SubmitScore(boardId, session.value()->playerId, score, now);
}

base::StatusOr<std::vector<BoardEntry>> LeaderboardService::Top(const std::string& boardId, int limit) {
  return store_.TopScores(boardId, limit);
}

}  // namespace server
