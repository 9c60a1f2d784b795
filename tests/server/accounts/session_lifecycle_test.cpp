// What ends a credential: an identity token opens an account once, a logout ends the device's
// sessions, and a new sign-in of a device ends what that device was given before.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "server/test_http_server.h"

namespace server {
namespace {

using testing::Reply;
using testing::TestHttpServer;

// Two kinds of key are in play: these open an account through Login, while kDevice identifies the
// device at the game's sign-in.
const std::string kAccountKey(64, 'a');
const std::string kOtherAccountKey(64, 'b');
const std::string kDevice = "game-device-key-0001";

// One device's credentials after the game's sign-in and account login.
struct Device {
  std::string scoreToken;
  std::string identityToken;
  std::string ticket;
};

class SessionLifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { server.Start(); }

  // The ticket stays empty here, because only opening the account yields one.
  Device SignIn(const std::string& name = "Rotator", const std::string& deviceKey = kDevice) {
    Reply r = server.SignIn(deviceKey, name);
    EXPECT_EQ(r.status, 200) << r.text;
    return {r.body.value("token", ""), r.body.value("identityToken", ""), ""};
  }
  // Opening the account spends the identity token, so the one in the returned Device cannot open
  // it a second time. The score token and the ticket are both live.
  Device SignInAndOpen(const std::string& name = "Rotator", const std::string& deviceKey = kDevice) {
    Device d = SignIn(name, deviceKey);
    Reply r = server.LoginWithGameServices(d.identityToken, kAccountKey);
    EXPECT_EQ(r.status, 200) << r.text;
    d.ticket = r.body.value("sessionTicket", "");
    return d;
  }
  int PostScore(const std::string& token, int score = 10) {
    return server.PostJson("/v1/leaderboards/main/scores", {{"score", score}, {"gameSeconds", 60}}, token)
        .status;
  }
  // Takes either the account's ticket or the score token; the tests rely on both being accepted
  // and on either one ending the other.
  Reply Logout(const std::string& token) { return server.Post("/v1/sessions/logout", "{}", token); }

  TestHttpServer server;
};

TEST_F(SessionLifecycleTest, AnIdentityTokenOpensTheAccountOnceEvenWithAnotherDeviceKey) {
  Device d = SignIn();
  ASSERT_EQ(server.LoginWithGameServices(d.identityToken, kAccountKey).status, 200);
  Reply replay = server.LoginWithGameServices(d.identityToken, kOtherAccountKey);
  EXPECT_EQ(replay.status, 401);
  EXPECT_EQ(replay.body["error"], "Unauthorized");
  EXPECT_NE(replay.body["errorMessage"].get<std::string>().find("sign in again"), std::string::npos);
  EXPECT_EQ(server.Login("Rotator", kAccountKey).status, 200) << "the owner's key still opens it";
  EXPECT_EQ(server.Login("Rotator", kOtherAccountKey).status, 401) << "the replay set no key";
}

TEST_F(SessionLifecycleTest, OfOneTokenSentManyTimesAtOnceExactlyOneGetsIn) {
  Device d = SignIn();
  std::vector<int> statuses(8);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      // The threads share one token but send different device keys, the last character being the
      // thread's number, so these are rival claims and not one request repeated.
      statuses[i] =
          server.LoginWithGameServices(d.identityToken, std::string(63, 'c') + char('0' + i)).status;
    });
  for (auto& t : threads) t.join();
  int admitted = 0;
  for (int status : statuses) {
    // Checking the token and marking it as used must act as one step, or two requests could both
    // find it unused. The losers must get a plain 401, not an error caused by the collision.
    EXPECT_TRUE(status == 200 || status == 401) << status;
    admitted += status == 200;
  }
  EXPECT_EQ(admitted, 1);
}

TEST_F(SessionLifecycleTest, LogoutEndsTheTicketAndTheDevicesScoreToken) {
  Device d = SignInAndOpen();
  // The score token is shown to work first, so that the 401 after the logout can be put down to
  // the logout.
  ASSERT_EQ(PostScore(d.scoreToken), 200);
  Reply out = Logout(d.ticket);
  ASSERT_EQ(out.status, 200) << out.text;

  Reply refused =
      server.PostJson("/v1/leaderboards/main/scores", {{"score", 20}, {"gameSeconds", 60}}, d.scoreToken);
  EXPECT_EQ(refused.status, 401);
  EXPECT_EQ(refused.body["error"], "Unauthorized");
  EXPECT_EQ(Logout(d.ticket).status, 401) << "an ended session cannot be ended again";
  EXPECT_EQ(Logout(d.scoreToken).status, 401);
  // The account itself is not closed: its device key logs in again.
  EXPECT_EQ(server.Login("Rotator", kAccountKey).status, 200);
}

TEST_F(SessionLifecycleTest, LogoutWithTheScoreTokenEndsTheTicketToo) {
  Device d = SignInAndOpen();
  ASSERT_EQ(Logout(d.scoreToken).status, 200);
  EXPECT_EQ(PostScore(d.scoreToken), 401);
  EXPECT_EQ(Logout(d.ticket).status, 401) << "the ticket went with its device's logout";
}

TEST_F(SessionLifecycleTest, LogoutLeavesOtherDevicesSignedIn) {
  Device mine = SignInAndOpen("Rotator", kDevice);
  // The second device has its own name and game device key. With the first one's key, this sign-in
  // would itself end the first device's session.
  Device theirs = SignInAndOpen("Bystander", "game-device-key-0002");
  ASSERT_EQ(Logout(mine.ticket).status, 200);
  EXPECT_EQ(PostScore(theirs.scoreToken), 200);
  EXPECT_EQ(Logout(theirs.ticket).status, 200);
}

TEST_F(SessionLifecycleTest, ANewSignInEndsWhatTheDeviceHadBefore) {
  Device before = SignInAndOpen();
  // The second sign-in uses the same game device key and does not open the account, so the sign-in
  // alone must end both the old score token and the old ticket.
  Device after = SignIn();
  EXPECT_EQ(PostScore(before.scoreToken), 401) << "the old score token";
  EXPECT_EQ(Logout(before.ticket).status, 401) << "the old account ticket";
  EXPECT_EQ(PostScore(after.scoreToken), 200);
  // The new sign-in's identity token is good once, as ever.
  EXPECT_EQ(server.LoginWithGameServices(after.identityToken, kAccountKey).status, 200);
}

TEST_F(SessionLifecycleTest, LogoutWithoutALiveSessionIsUnauthorized) {
  Device d = SignInAndOpen();
  // A missing, an unknown and a wrong kind of token get the same answer. The identity token names
  // the right player but is not a session, so it cannot end one.
  const std::vector<std::pair<const char*, std::string>> rows = {
      {"no token", ""},
      {"unknown token", std::string(64, 'f')},
      {"the identity token", d.identityToken},
  };
  for (const auto& [what, token] : rows) {
    Reply r = Logout(token);
    EXPECT_EQ(r.status, 401) << what;
    EXPECT_EQ(r.body["error"], "Unauthorized") << what;
  }
  // No logout has succeeded up to here, so the ticket is refused for its age: 24 * 3600 = 86400
  // seconds on the test clock.
  server.now += 24 * 3600;  // the ticket's day is over
  EXPECT_EQ(Logout(d.ticket).status, 401) << "expired";
}

}  // namespace
}  // namespace server
