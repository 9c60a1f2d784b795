// A room game's certified result: the room service signs what it relayed of the game, every player
// posts the room's score with it once, and the leaderboard takes nothing else for a room game.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/rooms/ticketed_rooms_fixture.h"

namespace rooms_test {
namespace {

using nlohmann::json;

class RoomResultsTest : public TicketedRoomsFixture {
 protected:
  using Reply = server::testing::Reply;
  struct Player {
    Account account;
    TestPeer* peer = nullptr;
    std::string result;
  };

  // Players in one room, the first its master; each keeps the result it is sent.
  std::vector<Player> Room(const std::string& room, const std::vector<std::string>& names) {
    std::vector<Player> players;
    for (const std::string& name : names) {
      Player p{Open(name, "device-key-of-" + name), nullptr, ""};
      p.peer = &Greet(name, p.account.ticket);
      EXPECT_TRUE(p.peer->connected) << name;
      players.push_back(std::move(p));
    }
    for (size_t i = 0; i < players.size(); ++i) {
      Player& p = players[i];
      (*p.peer)->OnGameResult = [&players, i](const std::string& result) { players[i].result = result; };
      EXPECT_TRUE(i == 0 ? (*p.peer)->CreateRoom(room, {}) : (*p.peer)->JoinRoom(room));
      EXPECT_TRUE(Until([&] { return (*p.peer)->InRoom(); })) << p.account.username;
    }
    EXPECT_TRUE(Until([&] { return (*players[0].peer)->PlayerList().size() == players.size(); }));
    return players;
  }
  // A whole room game as the game's calls make it: the master starts it and its stages and ends
  // it, every player's hits score.
  // Calls named `name` that every player has received so far.
  static size_t Received(const Player& p, const std::string& name) {
    size_t n = 0;
    for (const auto& call : p.peer->calls) n += call.name == name;
    return n;
  }
  // A whole room game as the game's calls make it: the master starts it and its stages and ends
  // it, every player's hits score in between (each step waits until everyone has seen the last,
  // as a game's seconds between them do).
  void PlayGame(std::vector<Player>& players, int hitsEach, int stages) {
    platform::RoomClient& master = *players[0].peer->client;
    auto everyoneHas = [&](const std::string& name, size_t count) {
      return Until([&] {
        for (const Player& p : players)
          if (Received(p, name) < count) return false;
        return true;
      });
    };
    size_t loads = Received(players[0], "LoadLevel"), hits = Received(players[0], "IncrementScoreRPC");
    master.SendRemoteCall(1, "LoadLevel", {true});
    EXPECT_TRUE(everyoneHas("LoadLevel", loads + 1));
    for (int stage = 0; stage < stages; ++stage) {
      master.SendRemoteCall(1, "StartSmashStageRPC", {int32_t(1 + stage % 3)});
      for (Player& p : players)
        for (int hit = 0; hit < hitsEach; ++hit)
          (*p.peer)->SendRemoteCall(1, "IncrementScoreRPC", {int32_t(1)});
    }
    hits += players.size() * hitsEach * stages;
    EXPECT_TRUE(everyoneHas("IncrementScoreRPC", hits));
    master.SendRemoteCall(1, "GameOver", {});
    EXPECT_TRUE(Until([&] {
      for (const Player& p : players)
        if (p.result.empty()) return false;
      return true;
    })) << "every player gets the result";
  }
  Reply Post(const Player& p, json body, const std::string& board = "smash") {
    return accounts_.PostJson("/v1/leaderboards/" + board + "/scores", body, p.account.scoreToken);
  }
  std::vector<std::pair<std::string, int64_t>> Board(const std::string& query) {
    Reply r = accounts_.Get("/v1/leaderboards/" + query);
    EXPECT_EQ(r.status, 200) << r.text;
    std::vector<std::pair<std::string, int64_t>> out;
    for (const auto& e : r.body["entries"]) out.emplace_back(e["displayName"], e["score"]);
    return out;
  }
};

TEST_F(RoomResultsTest, EveryPlayerOfAThreePlayerGamePostsItsCertifiedScoreOnce) {
  auto players = Room("Certified", {"Ann_5", "Bob_5", "Cat_5"});
  PlayGame(players, 4, 2);  // 3 players x 4 hits x 2 stages
  EXPECT_EQ(players[0].result, players[1].result) << "one game, one result";
  for (const Player& p : players) {
    Reply r = Post(p, {{"score", 24}, {"roomResult", p.result}});
    EXPECT_EQ(r.status, 200) << p.account.username << ": " << r.text;
  }
  using Row = std::pair<std::string, int64_t>;
  EXPECT_EQ(Board("smash?kind=room"), (std::vector<Row>{{"Ann_5", 24}, {"Bob_5", 24}, {"Cat_5", 24}}));
  EXPECT_TRUE(Board("smash").empty()) << "room games and single-player games keep boards of their own";
}

TEST_F(RoomResultsTest, AScoreThatIsNotTheCertifiedOneIsRefusedWithItsCode) {
  auto room = Room("Honest", {"Ann_6", "Bob_6"});
  PlayGame(room, 3, 1);  // a score of 6
  auto other = Room("Elsewhere", {"Dan_6", "Eve_6"});
  PlayGame(other, 1, 1);
  const Player& ann = room[0];
  std::string altered = ann.result;
  altered[10] = altered[10] == '0' ? '1' : '0';
  struct Case {
    const char* what;
    json body;
    int status;
    const char* code;
  };
  const std::vector<Case> cases = {
      {"no result and no game length", {{"score", 6}}, 400, "ResultRequired"},
      {"another room's result", {{"score", 2}, {"roomResult", other[0].result}}, 400, "InvalidResult"},
      {"another score than the result's", {{"score", 60}, {"roomResult", ann.result}}, 400, "InvalidResult"},
      {"a result altered", {{"score", 6}, {"roomResult", altered}}, 400, "InvalidResult"},
      {"not a result", {{"score", 6}, {"roomResult", "rr1.00.00"}}, 400, "InvalidResult"},
      {"as a single-player game of 2 s", {{"score", 6}, {"gameSeconds", 2}}, 400, "ScoreOutOfBounds"},
      {"a negative single-player score", {{"score", -1}, {"gameSeconds", 600}}, 400, "ScoreOutOfBounds"},
      {"a game length that is not one", {{"score", 6}, {"gameSeconds", "long"}}, 400, "InvalidParams"},
  };
  for (const Case& c : cases) {
    Reply r = Post(ann, c.body);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.text;
    EXPECT_EQ(r.body["error"], c.code) << c.what;
  }
  ASSERT_EQ(Post(ann, {{"score", 6}, {"roomResult", ann.result}}).status, 200);
  Reply replay = Post(ann, {{"score", 6}, {"roomResult", ann.result}});
  EXPECT_EQ(replay.status, 409);
  EXPECT_EQ(replay.body["error"], "ResultUsed");
  EXPECT_EQ(Post(room[1], {{"score", 6}, {"roomResult", ann.result}}).status, 200) << "Bob's own post of it";

  accounts_.now += 24 * 3600;  // a result is good for a day
  Player dan = other[0];
  dan.account = Open("Dan_6", "device-key-of-Dan_6");  // signed in again: the old token is over too
  Reply late = Post(dan, {{"score", 2}, {"roomResult", dan.result}});
  EXPECT_EQ(late.body["error"], "InvalidResult") << late.text;
}

TEST_F(RoomResultsTest, OnlyTheMastersCallsStartStageAndEndAGame) {
  auto players = Room("Ruled", {"Ann_7", "Bob_7"});
  platform::RoomClient& bob = *players[1].peer->client;
  bob.SendRemoteCall(1, "LoadLevel", {true});
  bob.SendRemoteCall(1, "IncrementScoreRPC", {int32_t(5)});
  bob.SendRemoteCall(1, "GameOver", {});
  ASSERT_TRUE(Until([&] { return Received(players[0], "GameOver") == 1; }));
  PlayGame(players, 1, 1);  // Bob's calls before the master's start count for nothing
  ASSERT_FALSE(players[1].result.empty());
  EXPECT_EQ(Post(players[1], {{"score", 2}, {"roomResult", players[1].result}}).status, 200);
}

TEST(SinglePlayerBoundTest, AGameScoresAtMostOneHitEveryHalfSecondFromItsStart) {
  struct Row {
    double seconds;
    int64_t most;
  };
  for (Row row : {Row{0, 1}, Row{0.49, 1}, Row{0.5, 2}, Row{40, 81}, Row{164.15, 329}})
    EXPECT_EQ(server::MaxSinglePlayerScore(row.seconds), row.most) << row.seconds;
}

}  // namespace
}  // namespace rooms_test
