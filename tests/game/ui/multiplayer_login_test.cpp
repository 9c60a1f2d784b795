// The multiplayer button's login on the real screens: the platform sign-in, the account login
// against the game's own embedded account server, the registration on first use, the stored
// credentials, logout, and the waits that end when a sign-in or a login answers late or never.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/sortsmash/embedded_account_server.h"
#include "engine/storage/player_prefs.h"
#include "engine/ui/input_field.h"
#include "game/services/display_name.h"
#include "game/services/leaderboard_handler.h"
#include "game/services/stored_credentials.h"
#include "platform/accounts/account_service_http.h"
#include "platform/accounts/embedded_server.h"
#include "platform/gameservices/game_services.h"
#include "platform/gameservices/game_services_server.h"
#include "platform/securestore/secure_store.h"
#include "ui_scene_fixture.h"

namespace game::testing {
namespace {

// Every request the game sends to the account service, counted; held back on demand.
class CountingAccounts final : public platform::AccountService {
 public:
  explicit CountingAccounts(std::shared_ptr<platform::AccountService> inner) : inner_(std::move(inner)) {}

  void SetTitleId(std::string titleId) override { inner_->SetTitleId(std::move(titleId)); }
  const std::string& titleId() const override { return inner_->titleId(); }
  void LoginWithUsername(const platform::LoginWithUsernameRequest& request,
                         std::function<void(const platform::LoginResult&)> onSuccess,
                         std::function<void(const platform::AccountError&)> onError) override {
    loginNames.push_back(request.username);
    loginPasswords.push_back(request.password);
    if (onLogin) onLogin();
    if (holdLogins) {
      heldLogin = [this, request, onSuccess, onError] {
        inner_->LoginWithUsername(
            request,
            [this, onSuccess](const platform::LoginResult& result) {
              heldAnswered = true;
              onSuccess(result);
            },
            [this, onError](const platform::AccountError& error) {
              heldAnswered = true;
              onError(error);
            });
      };
      return;
    }
    inner_->LoginWithUsername(request, std::move(onSuccess), std::move(onError));
  }
  void RegisterUser(const platform::RegisterUserRequest& request,
                    std::function<void(const platform::RegisterUserResult&)> onSuccess,
                    std::function<void(const platform::AccountError&)> onError) override {
    inner_->RegisterUser(request, std::move(onSuccess), std::move(onError));
  }
  // The registration: the sign-in's identity token makes (or finds) the account.
  void LoginWithGameServices(const platform::LoginWithGameServicesRequest& request,
                             std::function<void(const platform::GameServicesLoginResult&)> onSuccess,
                             std::function<void(const platform::AccountError&)> onError) override {
    ++registrations;
    tokens.push_back(request.identityToken);
    inner_->LoginWithGameServices(request, std::move(onSuccess), std::move(onError));
  }

  std::vector<std::string> loginNames, loginPasswords, tokens;
  int registrations = 0;
  bool holdLogins = false;
  std::function<void()> heldLogin;  // sends the held login on, whose answer then comes late
  std::function<void()> onLogin;    // runs as a login is asked for, before the game awaits its answer
  bool heldAnswered = false;

 private:
  std::shared_ptr<platform::AccountService> inner_;
};

// The platform's sign-in, answered when the test says so.
class SlowSignIn final : public platform::GameServices {
 public:
  explicit SlowSignIn(std::shared_ptr<platform::GameServices> inner) : inner_(std::move(inner)) {}
  void SignIn(std::function<void(bool)> onDone) override {
    ++signIns;
    pending_ = std::move(onDone);
  }
  // The platform answers the last request at once, as signed in already (the inner sign-in done).
  void AnswerSignedIn() {
    if (auto done = std::move(pending_)) done(true);
  }
  // The platform answers the last request: a real sign-in at the server, or a refusal.
  void Answer(bool success) {
    auto done = std::move(pending_);
    if (!done) return;
    if (success)
      inner_->SignIn(done);
    else
      done(false);
  }
  platform::CurrentPlayerInfo CurrentPlayer() const override { return inner_->CurrentPlayer(); }
  void SetDisplayName(std::string name) override { inner_->SetDisplayName(std::move(name)); }
  void ForgetPlayer() override { inner_->ForgetPlayer(); }
  void SubmitScore(const std::string& id, int64_t score, int64_t context, Done onDone) override {
    inner_->SubmitScore(id, score, context, std::move(onDone));
  }
  void SubmitScoreWithProof(const std::string& id, int64_t score, const platform::ScoreProof& proof,
                            Done onDone) override {
    inner_->SubmitScoreWithProof(id, score, proof, std::move(onDone));
  }
  void ShowLeaderboardsUI(Done onDone) override { inner_->ShowLeaderboardsUI(std::move(onDone)); }
  void LoadTopScores(
      const std::string& id, int limit,
      std::function<void(bool, const std::vector<platform::LeaderboardScore>&, const std::string&)> onDone)
      override {
    inner_->LoadTopScores(id, limit, std::move(onDone));
  }
  void SetLeaderboardPresenter(std::function<bool()> presenter) override {
    inner_->SetLeaderboardPresenter(std::move(presenter));
  }

  int signIns = 0;

 private:
  std::shared_ptr<platform::GameServices> inner_;
  std::function<void(bool)> pending_;
};

class MultiplayerLoginTest : public UISceneTest {
 protected:
  void BeforeTheScreens() override {
    endpoint = app::StartEmbeddedAccountServer(playerData.dir() / "server", platform::kDefaultTitleId);
    ASSERT_TRUE(endpoint.error.empty()) << endpoint.error;
    accounts =
        std::make_shared<CountingAccounts>(std::make_shared<platform::HttpAccountService>(endpoint.baseUrl));
    accounts->SetTitleId(platform::kDefaultTitleId);
    platform::SetAccountService(accounts);
    serverSignIn = std::make_shared<platform::ServerGameServices>(endpoint.baseUrl,
                                                                  platform::GetSecureStore(), "Gamer_1");
    signIn = std::make_shared<SlowSignIn>(serverSignIn);
    platform::SetGameServices(signIn);
    LeaderboardHandler::ResetForTests();
  }
  void SetUp() override {
    UISceneTest::SetUp();
    // The account server answers from its own threads in real time, while these frames run on the
    // virtual clock: the login's own bounds are lifted where a real answer is awaited.
    ui->SignInWaitMs = ui->AccountAnswerWaitMs = 24 * 3600 * 1000;
  }
  void TearDown() override {
    platform::SetGameServices(nullptr);
    platform::SetAccountService(nullptr);
    LeaderboardHandler::ResetForTests();
    UISceneTest::TearDown();
  }

  // Frames until `done`, bounded in real time: the server's answers come from its threads.
  bool RunUntilReal(const std::function<bool()>& done, double seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      e.Step();
    }
    return true;
  }

  // The multiplayer button, the platform's sign-in answered as soon as it is asked for, and the
  // road on to the room service (which does not answer in these tests: "Error").
  void LogInFromTheMenu() {
    const int signInsBefore = signIn->signIns;
    TapMenu(UIManager::kMultiplayerButton);
    ASSERT_EQ(PopupTitle(), "Logging in");
    ASSERT_TRUE(RunUntilReal([&] { return signIn->signIns > signInsBefore; }));
    signIn->Answer(true);
    ASSERT_TRUE(RunUntilReal([&] { return ui->isConnecting() || PopupTitle() == "Error"; })) << PopupTitle();
    ASSERT_TRUE(RunUntilReal([&] { return PopupTitle() == "Error"; }));
    EXPECT_NE(popup->ContentLabel->text.find("room service"), std::string::npos);
    Tap("OK");
  }

  platform::AccountServerEndpoint endpoint;
  std::shared_ptr<CountingAccounts> accounts;
  std::shared_ptr<platform::ServerGameServices> serverSignIn;
  std::shared_ptr<SlowSignIn> signIn;
};

TEST_F(MultiplayerLoginTest, ANameAnotherAccountHoldsIsAskedAgain) {
  // The first player takes "Gamer_1"; a second device signing in under it is another player.
  LogInFromTheMenu();
  ASSERT_EQ(accounts->registrations, 1);
  StoredCredentials::Clear();
  platform::GetGameServices()->ForgetPlayer();
  ui->AskForDisplayName = true;
  DisplayName::Store("Gamer_1");
  TapMenu(UIManager::kMultiplayerButton);
  ASSERT_TRUE(RunUntilReal([&] { return signIn->signIns == 2; }));
  signIn->Answer(true);
  ASSERT_TRUE(RunUntilReal([&] { return PopupTitle() == "Your name"; })) << PopupTitle();
  EXPECT_TRUE(popup->Note->text.starts_with("That name is another player's")) << popup->Note->text;
  EXPECT_EQ(popup->InputField->text(), "Gamer_1") << "to edit";
  popup->InputField->SetText("Gamer_2");
  Tap("Okay");
  ASSERT_TRUE(RunUntilReal([&] { return signIn->signIns == 3; }));
  signIn->Answer(true);
  ASSERT_TRUE(RunUntilReal([&] { return !StoredCredentials::Username().empty(); }));
  EXPECT_EQ(StoredCredentials::Username(), "Gamer_2") << "the account made under the new name";
}

TEST_F(MultiplayerLoginTest, FirstUseRegistersLogsInAndKeepsTheCredentialsForTheNextRun) {
  ASSERT_EQ(StoredCredentials::Username(), "") << "a first start stores an empty name";
  LogInFromTheMenu();
  ASSERT_EQ(accounts->registrations, 1) << "nothing stored: the sign-in's token makes the account";
  EXPECT_EQ(accounts->tokens[0], LeaderboardHandler::PlayGamesToken);
  ASSERT_EQ(accounts->loginNames.size(), 1u) << "no login with empty credentials, one with the new ones";
  EXPECT_FALSE(StoredCredentials::Username().empty());
  EXPECT_EQ(accounts->loginNames[0], StoredCredentials::Username());
  EXPECT_EQ(accounts->loginPasswords[0], StoredCredentials::Password());
  EXPECT_NE(StoredCredentials::Password(), LeaderboardHandler::PlayGamesId) << "the public ID opens nothing";
  EXPECT_TRUE(ui->MainMenuScreen->IsVisible());

  // The next run reads the preferences from disk and logs in with them, with no new account.
  const std::string name = StoredCredentials::Username();
  engine::PlayerPrefs::Close();
  engine::PlayerPrefs::Open(playerData.dir());
  EXPECT_EQ(StoredCredentials::Username(), name);
  accounts->loginNames.clear();
  accounts->loginPasswords.clear();
  LogInFromTheMenu();
  EXPECT_EQ(accounts->registrations, 1);
  ASSERT_EQ(accounts->loginNames.size(), 1u);
  EXPECT_EQ(accounts->loginNames[0], name);
  EXPECT_EQ(accounts->loginPasswords[0], StoredCredentials::Password());
}

TEST_F(MultiplayerLoginTest, LogoutClearsTheStoredCredentialsAndTheNextLoginFindsTheAccountAgain) {
  LogInFromTheMenu();
  const std::string name = StoredCredentials::Username();
  ASSERT_FALSE(name.empty());
  ui->MainMenuScreen->Hide();
  ui->LobbyScreen->Show();
  e.RunFrames(2);
  Tap(ui->LobbyScreen->FindButton(UIManager::kLogoutButton));
  EXPECT_EQ(PopupTitle(), "Logout");
  EXPECT_EQ(StoredCredentials::Username(), "");
  EXPECT_EQ(StoredCredentials::Password(), "");
  Tap("OK");
  EXPECT_TRUE(ui->MainMenuScreen->IsVisible());
  LogInFromTheMenu();
  EXPECT_EQ(StoredCredentials::Username(), name) << "the sign-in finds the same account";
  EXPECT_EQ(accounts->registrations, 2);
  EXPECT_EQ(accounts->loginNames.size(), 2u);
}

TEST_F(MultiplayerLoginTest, ASignInThatAnswersLateOrFailsSendsNoLoginWithAStaleIdentity) {
  // An identity from an earlier sign-in is still held; this sign-in does not deliver one in time.
  LeaderboardHandler::PlayGamesUsername = "Earlier";
  LeaderboardHandler::PlayGamesId = "earlier-id";
  LeaderboardHandler::PlayGamesToken = "earlier-token";
  LeaderboardHandler::isConnectedToGameServices = true;
  ui->SignInWaitMs = 3000;
  TapMenu(UIManager::kMultiplayerButton);
  ASSERT_TRUE(WaitFor([&] { return PopupTitle() == "Failed to login"; }, 60 * 6));
  EXPECT_EQ(signIn->signIns, 1);
  EXPECT_TRUE(accounts->loginNames.empty());
  EXPECT_FALSE(ui->isLoggingIn());
  // The sign-in's late answer changes nothing: no login, the dialog stays.
  signIn->Answer(true);
  ASSERT_TRUE(RunUntilReal([] { return LeaderboardHandler::PlayGamesToken != "earlier-token"; }));
  e.RunFrames(60 * 12);
  EXPECT_TRUE(accounts->loginNames.empty());
  EXPECT_EQ(accounts->registrations, 0);
  EXPECT_EQ(PopupTitle(), "Failed to login");

  // "Retry" asks again; a refused sign-in ends the same way.
  Tap("Retry");
  EXPECT_EQ(PopupTitle(), "Logging in");
  ASSERT_TRUE(WaitFor([&] { return signIn->signIns == 2; }, 120));
  signIn->Answer(false);
  ASSERT_TRUE(WaitFor([&] { return PopupTitle() == "Failed to login"; }, 60 * 6));
  EXPECT_TRUE(accounts->loginNames.empty());
}

// A platform sign-in may take seconds: one that answers after 6 s, well within the wait, logs in
// with the identity it brought.
TEST_F(MultiplayerLoginTest, ASlowSignInIsAwaitedAndItsIdentityLogsIn) {
  // The platform's own sign-in is done beforehand, so that its answer comes in the game's frame
  // six seconds on, whatever the server's real-time latency.
  bool innerDone = false;
  serverSignIn->SignIn([&](bool) { innerDone = true; });
  ASSERT_TRUE(RunUntilReal([&] { return innerDone; }));
  ui->SignInWaitMs = UIManager::kSignInWaitMs;  // the game's own wait
  TapMenu(UIManager::kMultiplayerButton);
  ASSERT_TRUE(RunUntilReal([&] { return signIn->signIns > 0; }));
  e.RunFrames(60 * 6);
  EXPECT_EQ(PopupTitle(), "Logging in") << "still waiting for the sign-in";
  EXPECT_EQ(accounts->registrations, 0);
  signIn->AnswerSignedIn();
  ASSERT_TRUE(WaitFor([&] { return !LeaderboardHandler::PlayGamesToken.empty(); }, 60));
  // Logged in, the road goes on to the room service (which does not answer here).
  ASSERT_TRUE(RunUntilReal([&] { return ui->isConnecting() || PopupTitle() == "Error"; })) << PopupTitle();
  ASSERT_EQ(accounts->tokens.size(), 1u);
  EXPECT_EQ(accounts->tokens[0], LeaderboardHandler::PlayGamesToken) << "the answer's own identity";
  EXPECT_EQ(StoredCredentials::Username(), accounts->loginNames.back());
}

// The sign-in's wait as the setting gives it; a wait of none, or less, would fail every login at
// once, and keeps the game's own with a warning.
class SignInWaitSetting : public UISceneTest,
                          public ::testing::WithParamInterface<std::pair<std::string, int>> {
 protected:
  void BeforeTheScreens() override {
    engine::Settings::Instance().Set("login.signInWaitMs", GetParam().first);
  }
  void TearDown() override {
    engine::Settings::Instance().Reset();
    UISceneTest::TearDown();
  }
};

TEST_P(SignInWaitSetting, SetsTheWaitOrKeepsTheGamesOwn) {
  EXPECT_EQ(ui->SignInWaitMs, GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Values, SignInWaitSetting,
                         ::testing::Values(std::pair<std::string, int>{"45000", 45000},
                                           std::pair<std::string, int>{"0", UIManager::kSignInWaitMs},
                                           std::pair<std::string, int>{"-5", UIManager::kSignInWaitMs}));

TEST_F(MultiplayerLoginTest, ALoginThatAnswersLateEndsInFailedToLoginAndItsAnswerIsDropped) {
  accounts->holdLogins = true;
  // The account is made (its answer awaited as long as it takes); the login that follows is held
  // back by the service, and its answer is awaited 2 s on the frames. The registration's answer can
  // come within the frame that asked for it, so the shorter wait is set as the login goes out.
  accounts->onLogin = [&] { ui->AccountAnswerWaitMs = 2000; };
  TapMenu(UIManager::kMultiplayerButton);
  ASSERT_TRUE(RunUntilReal([&] { return signIn->signIns > 0; }));
  signIn->Answer(true);
  ASSERT_TRUE(RunUntilReal([&] { return !accounts->loginNames.empty(); }));
  EXPECT_EQ(accounts->registrations, 1);
  ASSERT_TRUE(WaitFor([&] { return PopupTitle() == "Failed to login"; }, 60 * 3));
  EXPECT_FALSE(ui->isLoggingIn());
  // Its welcome comes after the dialog: dropped, no connection, the dialog stays.
  accounts->holdLogins = false;
  accounts->heldLogin();
  ASSERT_TRUE(RunUntilReal([&] { return accounts->heldAnswered; }));
  e.RunFrames(30);
  EXPECT_EQ(accounts->registrations, 1);
  EXPECT_EQ(accounts->loginNames.size(), 1u);
  EXPECT_FALSE(ui->isConnecting());
  EXPECT_EQ(PopupTitle(), "Failed to login");
}

TEST_F(MultiplayerLoginTest, TheButtonPressedTwiceRunsOneLogin) {
  TapMenu(UIManager::kMultiplayerButton);
  ui->DoLogin();  // a second press, or "Retry", while the first login runs
  ASSERT_TRUE(RunUntilReal([&] { return signIn->signIns > 0; }));
  e.RunFrames(60);
  EXPECT_EQ(signIn->signIns, 1);
}

}  // namespace
}  // namespace game::testing
