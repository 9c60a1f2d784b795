/*
 * Runs LeaderboardHandler against the fixture's in-process server and checks what reaches the
 * board, the view and the log. The usual path is SignIn, a post through the handler, then RunUntil
 * stepping frames until the view or a log line shows that the answer has come back. The handler's
 * identity, connection flag and board ID are static, so the tests set and read them directly, and
 * the fixture resets the handler around every test. Two tests swap in other game services after
 * the fixture has installed its own, to make a sign-in fail or to have the platform deny it.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/services/leaderboard_handler.h"
#include "game/services/leaderboard_view.h"
#include "game/services/services_fixture.h"

namespace game {
namespace {

using testing::ServicesTest;

class LeaderboardTest : public ServicesTest {
 protected:
  // Asks the server itself over HTTP, not the client under test, so it counts the entries that
  // were really stored.
  int BoardSize() {
    return static_cast<int>(
        server.Get("/v1/leaderboards/" + LeaderboardHandler::GetLeaderboardID()).body["entries"].size());
  }
};

TEST_F(LeaderboardTest, PostingBeforeSignInDoesNothing) {
  engine::LogCapture log;
  LeaderboardView& view = Make<LeaderboardView>("Leaderboard");
  LeaderboardHandler::PostScoreToLeaderboard(100);
  // There is no answer to wait for here, so a fixed number of frames gives a wrong post time to
  // open the view or log something.
  e.RunFrames(30);
  EXPECT_FALSE(view.visible);
  EXPECT_EQ(BoardSize(), 0);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(LeaderboardTest, ASuccessfulPostOpensTheTopTenWithNamesOnly) {
  engine::LogCapture log;
  LeaderboardView& view = Make<LeaderboardView>("Leaderboard");
  SignIn();
  EXPECT_TRUE(LeaderboardHandler::isConnectedToGameServices);
  // A single-player game of eleven minutes has just ended: room for 1234 points.
  LeaderboardHandler::GameStarted(false);
  // The start is moved back instead of waiting: 11 x 60 = 660 seconds.
  LeaderboardHandler::GameStartedAt -= 660;
  LeaderboardHandler::PostScoreToLeaderboard(1234);
  // Visibility alone is not enough, since the lines are read next: the entries must have arrived
  // too.
  ASSERT_TRUE(RunUntil([&] { return view.visible && !view.entries.empty(); }));
  EXPECT_EQ(view.Lines(), (std::vector<std::string>{"1. Gamer_1 1234"}));
  EXPECT_EQ(view.statusText, "");
  // An empty token would be "found" at position 0 of every line and make the checks below fail for
  // the wrong reason.
  ASSERT_FALSE(LeaderboardHandler::PlayGamesToken.empty());
  for (const auto& line : log.Lines()) {
    EXPECT_EQ(line.text.find(LeaderboardHandler::PlayGamesId), std::string::npos) << "the ID is never logged";
    EXPECT_EQ(line.text.find(LeaderboardHandler::PlayGamesToken), std::string::npos) << "nor the token";
  }
  for (const auto& line : view.Lines())
    EXPECT_EQ(line.find(LeaderboardHandler::PlayGamesId), std::string::npos);

  // Without hiding first, the view left open by the first post would satisfy the next wait at
  // once.
  view.Hide();
  LeaderboardHandler::PostScoreToLeaderboard(0);  // the menu's button: shows the board, keeps the best
  ASSERT_TRUE(RunUntil([&] { return view.visible && !view.entries.empty(); }));
  EXPECT_EQ(view.entries[0].score, 1234);
}

TEST_F(LeaderboardTest, AFailedPostOpensNoLeaderboard) {
  LeaderboardView& view = Make<LeaderboardView>("Leaderboard");
  SignIn();
  engine::LogCapture log;
  // The board ID is shared static state, so it is kept here and put back once the failure is in
  // the log.
  std::string saved = LeaderboardHandler::GPGSLeaderboardID;
  LeaderboardHandler::GPGSLeaderboardID = "no such board!";
  LeaderboardHandler::PostScoreToLeaderboard(10);
  ASSERT_TRUE(RunUntil([&] { return log.ContainsSubstring("Failed to submit score: "); }));
  LeaderboardHandler::GPGSLeaderboardID = saved;
  e.RunFrames(10);
  EXPECT_FALSE(view.visible);
  // The message ends in a reason that varies, so the line is recognised by its start: rfind with
  // position 0 matches only a prefix.
  bool errorLevel = false;
  for (const auto& line : log.Lines())
    if (line.text.rfind("Failed to submit score: ", 0) == 0)
      errorLevel = line.level == engine::LogLevel::Error;
  EXPECT_TRUE(errorLevel);
}

TEST_F(LeaderboardTest, WithNoScreenToShowTheFailureIsLogged) {
  // No LeaderboardView is made in this test, so the submit can succeed while showing the board
  // cannot.
  SignIn();
  engine::LogCapture log;
  // A game of a minute, not however many frames the sign-in's wait ran: room for its 10 points.
  LeaderboardHandler::GameStarted(false);
  LeaderboardHandler::GameStartedAt -= 60;
  LeaderboardHandler::PostScoreToLeaderboard(10);
  ASSERT_TRUE(RunUntil([&] { return log.ContainsSubstring("Failed to show leaderboard: "); }));
  EXPECT_EQ(BoardSize(), 1) << "the score itself went in";
}

TEST_F(LeaderboardTest, AFailedSignInLogsAndDisconnectsButKeepsTheIdentity) {
  SignIn();
  std::string id = LeaderboardHandler::PlayGamesId;
  engine::LogCapture log;
  server.Stop();
  // The replacement points at a loopback port where this test runs no server. The handler's static
  // identity is untouched by the swap, so what changes afterwards is the work of the failed
  // sign-in.
  platform::SetGameServices(
      std::make_shared<platform::ServerGameServices>("http://127.0.0.1:1", secureStore, "", 300));
  engine::Start(LeaderboardHandler::Authenticate());
  ASSERT_TRUE(RunUntil([&] { return log.ContainsSubstring("Sign in failed!"); }));
  EXPECT_TRUE(log.Contains("Sign in failed!", engine::LogLevel::Info));
  EXPECT_FALSE(LeaderboardHandler::isConnectedToGameServices);
  EXPECT_EQ(LeaderboardHandler::PlayGamesId, id);
}

// Game services that say yes to the sign-in but then report the player as signed out.
class SignedOutServices : public platform::GameServices {
 public:
  void SignIn(std::function<void(bool)> onDone) override {
    // The answer goes through the main thread's queue rather than being called from inside SignIn.
    engine::MainThread()->Post([onDone] { onDone(true); });
  }
  platform::CurrentPlayerInfo CurrentPlayer() const override {
    // The identity is filled in on purpose: a handler that copied it without looking at the state
    // would be caught by the names below.
    return {platform::SignInState::SignedOut, {"Stranger", "stranger-id"}, "stranger-token"};
  }
  void SubmitScore(const std::string&, int64_t, int64_t, Done) override {}
  void ShowLeaderboardsUI(Done) override {}
  void LoadTopScores(const std::string&, int,
                     std::function<void(bool, const std::vector<platform::LeaderboardScore>&,
                                        const std::string&)>) override {}
  void SetLeaderboardPresenter(std::function<bool()>) override {}
};

TEST_F(LeaderboardTest, ASignInWhileThePlatformReportsSignedOutLeavesTheIdentityAlone) {
  LeaderboardHandler::PlayGamesUsername = "Before";
  LeaderboardHandler::PlayGamesId = "before-id";
  LeaderboardHandler::PlayGamesToken = "before-token";
  platform::SetGameServices(std::make_shared<SignedOutServices>());
  engine::Start(LeaderboardHandler::Authenticate());
  ASSERT_TRUE(RunUntil([] { return LeaderboardHandler::isConnectedToGameServices; }));
  // A few frames past the connection, in case the identity were written after the flag.
  e.RunFrames(5);
  EXPECT_EQ(LeaderboardHandler::PlayGamesUsername, "Before");
  EXPECT_EQ(LeaderboardHandler::PlayGamesId, "before-id");
  EXPECT_EQ(LeaderboardHandler::PlayGamesToken, "before-token");
}

}  // namespace
}  // namespace game
