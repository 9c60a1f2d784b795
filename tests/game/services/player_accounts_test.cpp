#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "game/services/leaderboard_handler.h"
#include "game/services/login.h"
#include "game/services/logout.h"
#include "game/services/register.h"
#include "game/services/services_fixture.h"
#include "game/services/stored_credentials.h"

namespace game {
namespace {

using testing::ServicesTest;

class PlayerAccountsTest : public ServicesTest {};

TEST_F(PlayerAccountsTest, LoginWakesWithItsTitleAndLogsInOrFailsWithTheServicesMessage) {
  ASSERT_EQ(server.Register("Alice", "secret-1", "alice@example.com").status, 200);
  accounts->SetTitleId("not-set-yet");
  Login& login = Make<Login>("Login");
  EXPECT_EQ(Login::Instance, &login);
  EXPECT_EQ(accounts->titleId(), "SORTSMASH");

  std::string succeeded, failed;
  login.LoginAccount(
      "Alice", "secret-1", [&](const std::string& name) { succeeded = name; },
      [&](const std::string& message) { failed = message; });
  EXPECT_TRUE(succeeded.empty()) << "returns at once";
  ASSERT_TRUE(RunUntil([&] { return !succeeded.empty() || !failed.empty(); }));
  EXPECT_EQ(succeeded, "Alice");
  EXPECT_TRUE(failed.empty());

  succeeded.clear();
  login.LoginAccount(
      "Alice", "wrong-pass", [&](const std::string& name) { succeeded = name; },
      [&](const std::string& message) { failed = message; });
  ASSERT_TRUE(RunUntil([&] { return !failed.empty(); }));
  EXPECT_EQ(failed, "The user name or the password is wrong.");
  EXPECT_TRUE(succeeded.empty());
}

TEST_F(PlayerAccountsTest, AFailedLoginWithNoFailureCallbackIsDropped) {
  Login& login = Make<Login>("Login");
  bool succeeded = false;
  login.LoginAccount(
      "Nobody", "secret-1", [&](const std::string&) { succeeded = true; }, nullptr);
  // A second request on the same client is answered after the first, so its answer shows the
  // first one has come back and been dropped.
  std::string second;
  login.LoginAccount("Nobody", "secret-2", nullptr, [&](const std::string& message) { second = message; });
  ASSERT_TRUE(RunUntil([&] { return !second.empty(); }));
  EXPECT_FALSE(succeeded);
}

TEST_F(PlayerAccountsTest, ASecondLoginBeforeTheFirstAnswerOverwritesTheSharedRequest) {
  ASSERT_EQ(server.Register("First", "secret-1", "first@example.com").status, 200);
  ASSERT_EQ(server.Register("Second", "secret-2", "second@example.com").status, 200);
  Login& login = Make<Login>("Login");
  std::vector<std::string> names;
  login.LoginAccount(
      "First", "secret-1", [&](const std::string& n) { names.push_back(n); }, nullptr);
  login.LoginAccount(
      "Second", "secret-2", [&](const std::string& n) { names.push_back(n); }, nullptr);
  ASSERT_TRUE(RunUntil([&] { return names.size() == 2; }));
  EXPECT_EQ(names, (std::vector<std::string>{"Second", "Second"}));
}

TEST_F(PlayerAccountsTest, RegistrationSendsTheGameServicesIdentityUnchanged) {
  SignIn();
  const std::string name = LeaderboardHandler::PlayGamesUsername;
  const std::string id = LeaderboardHandler::PlayGamesId;
  EXPECT_EQ(name, "Gamer_1");
  Register& reg = Make<Register>("Register");
  EXPECT_EQ(Register::Instance, &reg);
  bool ok = false;
  std::string failed;
  reg.RegisterAccount([&] { ok = true; }, [&](const std::string& m) { failed = m; });
  EXPECT_EQ(reg.registerUserRequest.username, name);
  EXPECT_EQ(reg.registerUserRequest.password, id);
  EXPECT_EQ(reg.registerUserRequest.email, name + "@" + id + ".com");
  ASSERT_TRUE(RunUntil([&] { return ok || !failed.empty(); }));
  ASSERT_TRUE(ok) << failed;

  // The account is exactly that pair: logging in with it works, and the e-mail is taken.
  Login& login = Make<Login>("Login");
  std::string loggedIn;
  login.LoginAccount(
      name, id, [&](const std::string& n) { loggedIn = n; }, nullptr);
  ASSERT_TRUE(RunUntil([&] { return !loggedIn.empty(); }));
  EXPECT_EQ(server.Register("Someone", "secret-1", name + "@" + id + ".com").body["error"],
            "EmailAddressNotAvailable");
}

TEST_F(PlayerAccountsTest, RegistrationWithNoIdentityIsRefusedThroughTheFailureCallback) {
  Register& reg = Make<Register>("Register");
  std::string failed;
  reg.RegisterAccount([] { FAIL() << "must not succeed"; }, [&](const std::string& m) { failed = m; });
  EXPECT_EQ(reg.registerUserRequest.email, "@.com");
  ASSERT_TRUE(RunUntil([&] { return !failed.empty(); }));
  EXPECT_NE(failed.find("User names are 3 to 20 characters"), std::string::npos) << failed;
}

TEST_F(PlayerAccountsTest, LogoutEmptiesTheNameAndOpensLogin) {
  e.scenes().SetBuildList({{"Lobby", [](engine::Scene&) {}}, {"Login", [](engine::Scene&) {}}});
  e.scenes().LoadSceneNow("Lobby");
  auto username = std::make_shared<StringSO>();
  username->Value = "Alice";
  Logout& logout = Make<Logout>("Logout");
  logout.Username = username;
  logout.LogoutAccount();
  EXPECT_EQ(username->Value, "");
  e.Step();
  ASSERT_NE(e.scenes().GetSceneByName("Login"), nullptr);
  EXPECT_EQ(e.scenes().GetSceneByName("Lobby"), nullptr) << "in place of all open scenes";
}

TEST_F(PlayerAccountsTest, FirstStartWithNoStoredCredentials) {
  StoredCredentials::InitializeAtFirstStart();
  EXPECT_TRUE(engine::PlayerPrefs::HasKey("username"));
  EXPECT_EQ(StoredCredentials::Username(), "");
  EXPECT_EQ(secureStore->Get("account-password"), "");
  EXPECT_EQ(StoredCredentials::Password(), "");

  StoredCredentials::Save("Alice", "secret-1");
  StoredCredentials::InitializeAtFirstStart();  // not a first start any more
  EXPECT_EQ(StoredCredentials::Username(), "Alice");
  EXPECT_EQ(StoredCredentials::Password(), "secret-1");
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("password")) << "the password never goes to plain preferences";

  StoredCredentials::Clear();
  EXPECT_EQ(StoredCredentials::Username(), "");
  EXPECT_EQ(StoredCredentials::Password(), "");
}

TEST_F(PlayerAccountsTest, AnEarlierVersionsPlainPasswordMovesIntoTheSecureStore) {
  engine::PlayerPrefs::SetString("username", "Old");
  engine::PlayerPrefs::SetString("password", "old-secret");
  EXPECT_EQ(StoredCredentials::Password(), "old-secret");
  EXPECT_EQ(secureStore->Get("account-password"), "old-secret");
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("password"));
  // The file on disk no longer holds it either.
  std::ifstream file(engine::PlayerPrefs::FilePath());
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("old-secret"), std::string::npos) << text;
  StoredCredentials::InitializeAtFirstStart();
  EXPECT_EQ(StoredCredentials::Username(), "Old");
}

}  // namespace
}  // namespace game
