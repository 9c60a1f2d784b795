/*
 * Decides whether a posted score is believed before it reaches the store. SubmitScore first turns
 * the token into a player, then takes one of two ways: a signed room result is checked in
 * SubmitRoomScore and lands on the board's room variant, while a single-player score is held
 * against what its stated length allows. A refused score returns before the store's SubmitScore is
 * called.
 */
#include "server/leaderboard/leaderboard_service.h"

#include <cmath>

#include "base/secret_text.h"
#include "server/leaderboard/room_result.h"

namespace server {
namespace {

base::Status InvalidResult(std::string message) {
  return base::Status::Error(base::StatusCode::InvalidArgument, "InvalidResult", std::move(message));
}

}  // namespace

// A game of 10.4 seconds allows floor(20.8) + 1 = 21 points, and one of 0 seconds allows 1. The
// caller must check the length first, because casting NaN or a huge double to int64_t is
// undefined.
int64_t MaxSinglePlayerScore(double gameSeconds) {
  return static_cast<int64_t>(std::floor(2 * gameSeconds)) + 1;
}

std::string RoomBoardOf(const std::string& boardId) {
  return "room:" + boardId;
}

LeaderboardService::LeaderboardService(Store& store, std::function<int64_t()> nowSeconds,
                                       std::string resultKey, std::string titleId)
    : store_(store),
      now_(std::move(nowSeconds)),
      resultKey_(std::move(resultKey)),
      titleId_(std::move(titleId)) {}

base::StatusOr<ScoreResult> LeaderboardService::SubmitScore(const std::string& token,
                                                            const std::string& boardId, int64_t score,
                                                            const ScoreProof& proof) {
  int64_t now = now_();
  base::Status unauthorized = base::Status::Error(base::StatusCode::Unauthenticated, "Unauthorized",
                                                  "Sign in to the game services before posting a score.");
  if (token.empty()) return unauthorized;
  // The store is asked for the token's digest, not for the token itself.
  auto session = store_.FindSession(base::SecretDigest(token), now);
  if (!session.ok()) return session.status();
  if (!session.value() || session.value()->kind != SessionKind::GameServices) return unauthorized;
  const std::string& player = session.value()->playerId;
  // When both proofs are given the room result wins and gameSeconds is not looked at.
  if (!proof.roomResult.empty()) return SubmitRoomScore(player, boardId, score, proof.roomResult, now);
  if (!proof.gameSeconds)
    return base::Status::Error(base::StatusCode::InvalidArgument, "ResultRequired",
                               "A score needs its room game's result, or its single-player game's length.");
  double seconds = *proof.gameSeconds;
  // The finite test is needed for NaN, which would pass both range comparisons.
  if (!std::isfinite(seconds) || seconds < 0 || seconds > kMaxSinglePlayerGameSeconds)
    return base::Status::Error(base::StatusCode::InvalidArgument, "InvalidParams",
                               "The field \"gameSeconds\" must be a number of seconds from 0 to 86400.");
  if (score < 0 || score > MaxSinglePlayerScore(seconds))
    return base::Status::Error(base::StatusCode::InvalidArgument, "ScoreOutOfBounds",
                               "A single-player game of " + std::to_string(static_cast<int64_t>(seconds)) +
                                   " seconds scores from 0 to " +
                                   std::to_string(MaxSinglePlayerScore(seconds)) + ".");
  return store_.SubmitScore(boardId, player, score, now);
}

base::StatusOr<ScoreResult> LeaderboardService::SubmitRoomScore(const std::string& gameServicesPlayerId,
                                                                const std::string& boardId, int64_t score,
                                                                const std::string& resultText, int64_t now) {
  auto result = VerifyRoomResult(resultKey_, resultText, now);
  if (!result) return InvalidResult("The room result is not one this server signed, or it has expired.");
  auto account = store_.FindAccountByGameServicesPlayer(titleId_, gameServicesPlayerId);
  if (!account.ok()) return account.status();
  const RoomResultPlayer* mine = nullptr;
  // An account that is not found leaves `mine` null and gets the same answer as one that was not
  // in the game. Players with an empty accountId are passed over.
  if (account.value())
    for (const RoomResultPlayer& p : result->players)
      if (!p.accountId.empty() && p.accountId == account.value()->playerId) mine = &p;
  if (!mine) return InvalidResult("This player was not in that room game.");
  if (score != result->score) return InvalidResult("The score is not that room game's.");
  // The key joins game and account, so each player of a game can post once without using up the
  // others' turn. It is spent after the checks above, so a post they refuse leaves it unused.
  auto first =
      store_.SpendToken(base::SecretDigest(result->gameId + ":" + mine->accountId), result->expiresAt);
  if (!first.ok()) return first.status();
  if (!first.value())
    return base::Status::Error(base::StatusCode::AlreadyExists, "ResultUsed",
                               "This player's score of that room game was posted already.");
  return store_.SubmitScore(RoomBoardOf(boardId), gameServicesPlayerId, score, now);
}

base::StatusOr<std::vector<BoardEntry>> LeaderboardService::Top(const std::string& boardId, int limit) {
  return store_.TopScores(boardId, limit);
}

}  // namespace server
