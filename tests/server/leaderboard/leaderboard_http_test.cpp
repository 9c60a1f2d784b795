#include <functional>

#include <gtest/gtest.h>

#include "server/test_http_server.h"

namespace server {
namespace {

using nlohmann::json;
using testing::Reply;
using testing::TestHttpServer;

class LeaderboardHttpTest : public ::testing::Test {
 protected:
  void SetUp() override { server.Start(); }
  std::string Token(const std::string& name) {
    Reply r = server.SignIn("device-key-of-" + name + "-0123456789", name);
    EXPECT_EQ(r.status, 200) << r.text;
    return r.body["token"];
  }
  Reply PostScore(const std::string& token, json score, const std::string& board = "weekly") {
    // A single-player game of ten minutes: room for any score these tests post.
    return server.PostJson("/v1/leaderboards/" + board + "/scores",
                           json{{"score", score}, {"gameSeconds", 600}}, token);
  }
  std::vector<std::tuple<int, std::string, int64_t>> Board(const std::string& query = "weekly") {
    Reply r = server.Get("/v1/leaderboards/" + query);
    EXPECT_EQ(r.status, 200) << r.text;
    std::vector<std::tuple<int, std::string, int64_t>> out;
    for (const auto& e : r.body["entries"]) out.emplace_back(e["rank"], e["displayName"], e["score"]);
    return out;
  }
  TestHttpServer server;
};

TEST_F(LeaderboardHttpTest, KeepsEachPlayersBestAndRanksTiesByWhoGotThereFirst) {
  std::string ann = Token("Ann"), ben = Token("Ben"), cat = Token("Cat");
  // A failed ASSERT inside this lambda leaves only the lambda; the test itself carries on with the
  // next post.
  auto expectPost = [&](const std::string& token, int64_t score, int64_t best, bool isNew) {
    Reply r = PostScore(token, score);
    ASSERT_EQ(r.status, 200) << r.text;
    EXPECT_EQ(r.body["best"], best) << score;
    EXPECT_EQ(r.body["isNewBest"], isNew) << score;
  };
  expectPost(ann, 100, 100, true);
  expectPost(ann, 50, 100, false);
  expectPost(ben, 100, 100, true);
  expectPost(ann, 100, 100, false);  // equalling the best does not move Ann behind Ben
  expectPost(cat, 200, 200, true);
  using E = std::tuple<int, std::string, int64_t>;
  EXPECT_EQ(Board(), (std::vector<E>{{1, "Cat", 200}, {2, "Ann", 100}, {3, "Ben", 100}}));
  EXPECT_EQ(Board("weekly?limit=2"), (std::vector<E>{{1, "Cat", 200}, {2, "Ann", 100}}));

  // Ben goes from 100 to 150 and passes Ann, who stays at 100 and drops from rank 2 to 3.
  expectPost(ben, 150, 150, true);
  EXPECT_EQ(Board(), (std::vector<E>{{1, "Cat", 200}, {2, "Ben", 150}, {3, "Ann", 100}}));
  EXPECT_TRUE(Board("other-board").empty()) << "boards are separate";
}

TEST_F(LeaderboardHttpTest, DefaultLimitIsTen) {
  // Twelve players score 0 to 11, so a board of ten leaves out the scores 0 and 1 and starts with
  // 11.
  for (int i = 0; i < 12; ++i)
    ASSERT_EQ(PostScore(Token(std::string("P").append(std::to_string(100 + i))), i).status, 200);
  auto board = Board();
  ASSERT_EQ(board.size(), 10u);
  EXPECT_EQ(std::get<2>(board.front()), 11);
}

TEST_F(LeaderboardHttpTest, PostingWithoutALiveGameServicesTokenIsUnauthorized) {
  ASSERT_EQ(server.Register("Dora", "secret-1", "dora@example.com").status, 200);
  std::string ticket = server.Login("Dora", "secret-1").body["sessionTicket"];
  std::string token = Token("Dora");
  // No token, a made-up one, and a genuine session ticket from an account login, which is a
  // different credential and must not work here.
  for (const std::string& bad : {std::string(), std::string("not-a-token"), ticket}) {
    Reply r = PostScore(bad, 10);
    EXPECT_EQ(r.status, 401) << bad;
    EXPECT_EQ(r.body["error"], "Unauthorized");
  }
  // Moves the server's clock 90000 seconds on, past the 86400 of a day, so the token obtained
  // above has expired.
  server.now += 25 * 3600;  // sessions last a day
  EXPECT_EQ(PostScore(token, 10).status, 401);
  // Reading the board needs no token, and it shows that none of the four refused posts left a
  // score.
  EXPECT_TRUE(Board().empty());
}

TEST_F(LeaderboardHttpTest, BadScoresBoardsAndLimitsAreInvalidParams) {
  std::string token = Token("Eve");
  struct Row {
    const char* name;
    std::function<Reply()> send;
  };
  const std::vector<Row> rows = {
      {"score as text", [&] { return PostScore(token, "100"); }},
      {"score as fraction", [&] { return PostScore(token, 1.5); }},
      {"score too big", [&] { return PostScore(token, json(18446744073709551615ull)); }},
      {"missing score",
       [&] { return server.PostJson("/v1/leaderboards/weekly/scores", json::object(), token); }},
      {"malformed body", [&] { return server.Post("/v1/leaderboards/weekly/scores", "{score:", token); }},
      {"SQL in board name", [&] { return PostScore(token, 1, "x';DROP%20TABLE%20scores;--"); }},
      {"limit zero", [&] { return server.Get("/v1/leaderboards/weekly?limit=0"); }},
      {"limit too big", [&] { return server.Get("/v1/leaderboards/weekly?limit=101"); }},
      {"limit not a number", [&] { return server.Get("/v1/leaderboards/weekly?limit=ten"); }},
  };
  for (const Row& row : rows) {
    Reply r = row.send();
    EXPECT_EQ(r.status, 400) << row.name << ": " << r.text;
    EXPECT_EQ(r.body["error"], "InvalidParams") << row.name;
  }
  EXPECT_EQ(PostScore(token, 5).status, 200);
  EXPECT_EQ(Board().size(), 1u);
}

TEST(ServerRestartTest, KeepsEveryAccountAndScore) {
  TestHttpServer server;
  server.Start();
  for (int i = 0; i < 5; ++i) {
    std::string name = "Keeper" + std::to_string(i);
    ASSERT_EQ(server.Register(name, "secret-" + std::to_string(i), name + "@example.com").status, 200);
    Reply signin = server.SignIn("device-key-keeper-" + std::to_string(i) + "-0123456789", name);
    ASSERT_EQ(server
                  .PostJson("/v1/leaderboards/all/scores", json{{"score", 10 * i}, {"gameSeconds", 60}},
                            signin.body["token"].get<std::string>())
                  .status,
              200);
  }
  std::string before = server.Get("/v1/leaderboards/all").text;
  std::string playerId = server.SignIn("device-key-keeper-3-0123456789", "Keeper3").body["playerId"];

  server.Stop();
  server.Start();
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(server.Login("Keeper" + std::to_string(i), "secret-" + std::to_string(i)).status, 200) << i;
  EXPECT_EQ(server.Get("/v1/leaderboards/all").text, before);
  EXPECT_EQ(server.SignIn("device-key-keeper-3-0123456789", "Keeper3").body["playerId"], playerId);
  EXPECT_EQ(server.Register("Keeper0", "secret-0", "new@example.com").status, 409);
}

}  // namespace
}  // namespace server
