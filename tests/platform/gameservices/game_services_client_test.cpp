/*
 * Signs players in and out and posts scores through the server-backed game services, against a
 * test HTTP server started for each test. The helpers wrap the callbacks: they send a request, run
 * frames until the answer has set a flag, and return the result, so the tests read in order. Who
 * the player is depends on the secure store handed to the client. Posting needs a sign-in first,
 * and a sign-out takes that away until the next one.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "platform/gameservices/game_services_server.h"
#include "platform/pump.h"
#include "platform/securestore/secure_store_memory.h"
#include "server/test_http_server.h"

namespace platform {
namespace {

using platform::testing::PumpUntil;

class GameServicesClientTest : public ::testing::Test {
 protected:
  void SetUp() override { server.Start(); }
  // The store is shared, so a test can keep it, look into it and hand it to a second client.
  // Without a name the player gets one beginning with "Player".
  std::unique_ptr<ServerGameServices> Make(std::shared_ptr<SecureStore> store, std::string name = {}) {
    return std::make_unique<ServerGameServices>(server.server().baseUrl(), std::move(store), std::move(name));
  }
  bool SignIn(GameServices& gs) {
    bool done = false, ok = false;
    gs.SignIn([&](bool success) { done = true, ok = success; });
    // EXPECT and not ASSERT, because ASSERT can only be used in a function returning void. If no
    // answer comes, ok stays false and the caller sees a failed sign-in.
    EXPECT_TRUE(PumpUntil(e, [&] { return done; }));
    return ok;
  }
  // A score of a ten-minute single-player game, unless another proof is given.
  std::pair<bool, std::string> Submit(GameServices& gs, int64_t score,
                                      ScoreProof proof = {.gameSeconds = 600, .roomResult = {}}) {
    bool done = false, ok = false;
    std::string error;
    gs.SubmitScoreWithProof("board", score, proof, [&](bool success, const std::string& text) {
      done = true, ok = success, error = text;
    });
    EXPECT_TRUE(PumpUntil(e, [&] { return done; }));
    return {ok, error};
  }
  engine::Engine e;
  server::testing::TestHttpServer server;
};

TEST_F(GameServicesClientTest, TheSameProfileSignsInAsTheSamePlayer) {
  auto store = std::make_shared<MemorySecureStore>();
  auto first = Make(store);
  EXPECT_EQ(first->CurrentPlayer().state, SignInState::SignedOut);
  ASSERT_TRUE(SignIn(*first));
  CurrentPlayerInfo info = first->CurrentPlayer();
  EXPECT_EQ(info.state, SignInState::SignedIn);
  EXPECT_EQ(info.player.displayName.rfind("Player", 0), 0u);
  EXPECT_FALSE(info.player.id.empty());
  EXPECT_TRUE(store->Get(ServerGameServices::kDeviceKeyName).has_value());

  // A second client on the same store plays the part of a restarted game: the device key kept by
  // the first sign-in leads to the same player.
  auto again = Make(store);
  ASSERT_TRUE(SignIn(*again));
  EXPECT_EQ(again->CurrentPlayer().player.id, info.player.id);
  EXPECT_EQ(again->CurrentPlayer().player.displayName, info.player.displayName);

  auto otherProfile = Make(std::make_shared<MemorySecureStore>());
  ASSERT_TRUE(SignIn(*otherProfile));
  EXPECT_NE(otherProfile->CurrentPlayer().player.id, info.player.id);
  EXPECT_NE(otherProfile->CurrentPlayer().player.displayName, info.player.displayName);
}

TEST_F(GameServicesClientTest, ScoresNeedASignInAndReachTheBoard) {
  auto gs = Make(std::make_shared<MemorySecureStore>(), "Scorer");
  auto [okBefore, errorBefore] = Submit(*gs, 10);
  EXPECT_FALSE(okBefore);
  EXPECT_FALSE(errorBefore.empty());
  ASSERT_TRUE(SignIn(*gs));
  // The empty braces replace the default proof of 600 seconds, so the signed-in player is still
  // refused, now with a different reason.
  auto [okWithout, errorWithout] = Submit(*gs, 42, {});
  EXPECT_FALSE(okWithout) << "a score without its proof";
  EXPECT_EQ(errorWithout.rfind("ResultRequired: ", 0), 0u) << errorWithout;
  EXPECT_TRUE(Submit(*gs, 42).first);

  bool done = false, ok = false;
  std::vector<LeaderboardScore> entries;
  gs->LoadTopScores("board", 10,
                    [&](bool success, const std::vector<LeaderboardScore>& list, const std::string&) {
                      done = true, ok = success, entries = list;
                    });
  ASSERT_TRUE(PumpUntil(e, [&] { return done; }));
  ASSERT_TRUE(ok);
  // A single entry shows that the refused 10 left nothing on the board.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].displayName, "Scorer");
  EXPECT_EQ(entries[0].score, 42);
}

TEST_F(GameServicesClientTest, SignOutEndsTheServerSessionOfTheScoreToken) {
  auto gs = Make(std::make_shared<MemorySecureStore>(), "Leaver");
  // Reads one number from the metrics text. The leading newline ties the match to the start of a
  // line, and 27 is the length of the searched text including it, so "\nsortsmash_active_sessions
  // 1\n" gives "1". A metric not found gives "?", which fails the comparisons.
  auto activeSessions = [&] {
    std::string metrics = server.Get("/metrics").text;
    size_t at = metrics.find("\nsortsmash_active_sessions ");
    return at == std::string::npos ? std::string("?")
                                   : metrics.substr(at + 27, metrics.find('\n', at + 1) - at - 27);
  };
  ASSERT_TRUE(SignIn(*gs));
  EXPECT_EQ(activeSessions(), "1");
  bool done = false, ok = false;
  gs->SignOut([&](bool success, const std::string&) { done = true, ok = success; });
  ASSERT_TRUE(PumpUntil(e, [&] { return done; }));
  EXPECT_TRUE(ok);
  EXPECT_EQ(activeSessions(), "0") << "the server ended the score token";
  EXPECT_EQ(gs->CurrentPlayer().state, SignInState::SignedOut);
  EXPECT_FALSE(Submit(*gs, 5).first) << "no token is left to post with";
  ASSERT_TRUE(SignIn(*gs)) << "a new sign-in works after a logout";
  EXPECT_TRUE(Submit(*gs, 6).first);
}

TEST_F(GameServicesClientTest, TheLeaderboardScreenOpensOnlyWithAPresenter) {
  auto gs = Make(std::make_shared<MemorySecureStore>());
  // The case without a presenter must run first, since both rounds use the same client and a
  // presenter once set stays.
  for (bool withPresenter : {false, true}) {
    int shown = 0;
    // Counts the call and returns true, as the count is then above zero.
    if (withPresenter) gs->SetLeaderboardPresenter([&] { return ++shown > 0; });
    bool done = false, ok = false;
    std::string error;
    gs->ShowLeaderboardsUI(
        [&](bool success, const std::string& text) { done = true, ok = success, error = text; });
    EXPECT_FALSE(done) << "answers come in a frame";
    e.Step();
    ASSERT_TRUE(done);
    EXPECT_EQ(ok, withPresenter);
    EXPECT_EQ(error.empty(), withPresenter);
    EXPECT_EQ(shown, withPresenter ? 1 : 0);
  }
}

TEST_F(GameServicesClientTest, AFailedSignInLeavesThePlayerSignedOut) {
  // With the test server stopped, the client is also pointed at another address, so no answer can
  // come from the fixture.
  server.Stop();
  auto gs = std::make_unique<ServerGameServices>("http://127.0.0.1:1", std::make_shared<MemorySecureStore>(),
                                                 "", 300);
  // Created before the sign-in so that the failure's log line is caught.
  engine::LogCapture log;
  EXPECT_FALSE(SignIn(*gs));
  EXPECT_EQ(gs->CurrentPlayer().state, SignInState::SignedOut);
  EXPECT_TRUE(log.ContainsSubstring("Game-services sign-in failed"));
}

}  // namespace
}  // namespace platform
