/*
 * Turns three HTTP routes into calls on the leaderboard service and its answers into JSON or a
 * page. Each handler checks its input step by step, sends the first error and returns, so the
 * service is called only with input that passed. The posting route reads a bearer token, a score
 * and a proof and leaves judging the proof to SubmitScore; the two reading routes go through Top
 * and need no token. The handlers keep a reference to the service, so it must outlive them.
 */
#include "server/leaderboard/leaderboard_http.h"

#include <charconv>
#include <limits>

#include "server/accounts/account_validation.h"
#include "server/http/http_json.h"
#include "server/http/http_router.h"
#include "server/leaderboard/leaderboard_page.h"
#include "server/leaderboard/leaderboard_service.h"

namespace server {
namespace {

base::Status ReadScore(const nlohmann::json& body, int64_t& score) {
  auto it = body.find("score");
  if (it == body.end()) return InvalidParams("The field \"score\" is missing.");
  // The JSON parser stores a non-negative whole number as unsigned and a negative one as signed,
  // so this branch takes the negatives.
  if (it->is_number_integer() && !it->is_number_unsigned()) {
    score = it->get<int64_t>();
    return base::Status::Ok();
  }
  // 9223372036854775807 is the largest value accepted; one more would not fit int64_t, so the
  // comparison is made while the number is still unsigned.
  if (it->is_number_unsigned() &&
      it->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    score = static_cast<int64_t>(it->get<uint64_t>());
    return base::Status::Ok();
  }
  // A value written as 5.0 ends here too, because the parser holds it as a floating-point number.
  return InvalidParams("The field \"score\" must be a whole number within 64 bits.");
}

// "roomResult" (text) for a room game, "gameSeconds" (a number) for a single-player game.
base::Status ReadProof(const nlohmann::json& body, ScoreProof& proof) {
  // Both fields are optional here, and an absent one leaves the proof as it was; a present one of
  // the wrong type, null included, is an error. Which one is needed is decided in SubmitScore.
  if (auto it = body.find("roomResult"); it != body.end()) {
    if (!it->is_string()) return InvalidParams("The field \"roomResult\" must be text.");
    proof.roomResult = it->get<std::string>();
  }
  if (auto it = body.find("gameSeconds"); it != body.end()) {
    if (!it->is_number()) return InvalidParams("The field \"gameSeconds\" must be a number.");
    proof.gameSeconds = it->get<double>();
  }
  return base::Status::Ok();
}

// Which board a read shows: ?kind=single (the default) or ?kind=room.
base::Status ReadBoard(const HttpRequest& req, const std::string& boardId, std::string& board) {
  std::string kind = req.HasParam("kind") ? req.Param("kind") : "single";
  if (kind != "single" && kind != "room") return InvalidParams("The kind must be \"single\" or \"room\".");
  // RoomBoardOf gives the same name that SubmitRoomScore posts under, so room scores are read from
  // where they were stored.
  board = kind == "room" ? RoomBoardOf(boardId) : boardId;
  return base::Status::Ok();
}

base::Status ReadLimit(const HttpRequest& req, int& limit) {
  limit = kLeaderboardDefaultLimit;
  if (!req.HasParam("limit")) return base::Status::Ok();
  std::string text = req.Param("limit");
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), limit);
  // The number must fill the whole text: "10x" stops early, an empty text gives an error code, and
  // "0" falls below the range.
  if (ec != std::errc() || end != text.data() + text.size() || limit < 1 || limit > kLeaderboardMaxLimit)
    return InvalidParams("The limit must be a whole number from 1 to 100.");
  return base::Status::Ok();
}

}  // namespace

void AddLeaderboardRoutes(HttpRouter& router, LeaderboardService& service, HttpMetrics& metrics) {
  // Timed is given the route pattern, not the requested path, so its label does not change with
  // the board id.
  router.Add("POST", "/v1/leaderboards/{leaderboardId}/scores",
             Timed(metrics, "/v1/leaderboards/{leaderboardId}/scores",
                   Sync([&service](const HttpRequest& req, HttpResponse& res) {
                     const std::string& boardId = req.pathParams[0];
                     std::string token = BearerToken(req);
                     // A request without a token is refused before its body is parsed; whether a
                     // given token is valid is found out in SubmitScore.
                     if (token.empty())
                       return SendError(
                           res, base::Status::Error(base::StatusCode::Unauthenticated, "Unauthorized",
                                                    "Sign in to the game services before posting a score."));
                     if (base::Status s = ValidateLeaderboardId(boardId); !s.ok()) return SendError(res, s);
                     auto body = ParseJsonObject(req);
                     if (!body.ok()) return SendError(res, body.status());
                     int64_t score = 0;
                     if (base::Status s = ReadScore(body.value(), score); !s.ok()) return SendError(res, s);
                     ScoreProof proof;
                     // The body is checked to the end before SubmitScore runs, because that call
                     // can spend a room result; a malformed request costs the player nothing.
                     if (base::Status s = ReadProof(body.value(), proof); !s.ok()) return SendError(res, s);
                     auto result = service.SubmitScore(token, boardId, score, proof);
                     if (!result.ok()) return SendError(res, result.status());
                     SendJson(res, 200, {{"best", result->best}, {"isNewBest", result->isNewBest}});
                   })));

  router.Add("GET", "/v1/leaderboards/{leaderboardId}",
             Timed(metrics, "/v1/leaderboards/{leaderboardId}",
                   Sync([&service](const HttpRequest& req, HttpResponse& res) {
                     const std::string& boardId = req.pathParams[0];
                     if (base::Status s = ValidateLeaderboardId(boardId); !s.ok()) return SendError(res, s);
                     int limit = 0;
                     if (base::Status s = ReadLimit(req, limit); !s.ok()) return SendError(res, s);
                     std::string board;
                     // The id was validated bare, above; the room prefix is added only afterwards.
                     if (base::Status s = ReadBoard(req, boardId, board); !s.ok()) return SendError(res, s);
                     auto entries = service.Top(board, limit);
                     if (!entries.ok()) return SendError(res, entries.status());
                     nlohmann::json list = nlohmann::json::array();
                     for (const BoardEntry& e : entries.value())
                       list.push_back({{"rank", e.rank}, {"displayName", e.displayName}, {"score", e.score}});
                     SendJson(res, 200, {{"entries", std::move(list)}});
                   })));

  router.Add("GET", "/leaderboards/{leaderboardId}",
             Timed(metrics, "/leaderboards/{leaderboardId}",
                   Sync([&service](const HttpRequest& req, HttpResponse& res) {
                     const std::string& boardId = req.pathParams[0];
                     if (base::Status s = ValidateLeaderboardId(boardId); !s.ok()) return SendError(res, s);
                     // The bare id is passed, without RoomBoardOf, so the page shows the
                     // single-player board.
                     auto entries = service.Top(boardId, kLeaderboardPageRows);
                     if (!entries.ok()) return SendError(res, entries.status());
                     res.contentType = "text/html; charset=utf-8";
                     res.body = RenderLeaderboardPage(boardId, entries.value());
                     res.SetHeader("Content-Security-Policy", LeaderboardPagePolicy());
                     res.SetHeader("X-Content-Type-Options", "nosniff");
                     res.SetHeader("Referrer-Policy", "no-referrer");
                     res.SetHeader("Cache-Control", "no-store");
                   })));
}

}  // namespace server
