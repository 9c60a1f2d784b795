/*
 * Checks how login, registration and logout pass credentials between them and where the password
 * ends up. Login and registration report through callbacks, so those tests start a request, step
 * frames with RunUntil until a captured variable changes, and only then assert. A successful
 * registration saves the account's name and a 64-character key through StoredCredentials, a later
 * login is given that pair, and logout removes it. The storage tests send no requests: they swap
 * in ScriptedSecureStore and follow one password between the secure entry "account-password" and
 * the plain preference "password".
 */
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "game/services/leaderboard_handler.h"
#include "game/services/login.h"
#include "game/services/logout.h"
#include "game/services/register.h"
#include "game/services/services_fixture.h"
#include "game/services/stored_credentials.h"
#include "platform/securestore/secure_store.h"

namespace game {
namespace {

using testing::ServicesTest;

class PlayerAccountsTest : public ServicesTest {};

TEST_F(PlayerAccountsTest, LoginWakesWithItsTitleAndLogsInOrFailsWithTheServicesMessage) {
  ASSERT_EQ(server.Register("Alice", "secret-1", "alice@example.com").status, 200);
  // Overwrites the title the fixture has set, so the check after Make can pass only if the new
  // Login component sets its own title again.
  accounts->SetTitleId("not-set-yet");
  Login& login = Make<Login>("Login");
  EXPECT_EQ(Login::Instance, &login);
  EXPECT_EQ(accounts->titleId(), "SORTSMASH");

  // The callbacks capture these by reference and run during later frames, so both strings have to
  // outlive the wait below.
  std::string succeeded, failed;
  login.LoginAccount(
      "Alice", "secret-1", [&](const std::string& name) { succeeded = name; },
      [&](const std::string& message) { failed = message; });
  EXPECT_TRUE(succeeded.empty()) << "returns at once";
  // Waits for either outcome, so an unexpected refusal ends the wait at once and shows in the
  // checks below instead of running into the ten-second limit.
  ASSERT_TRUE(RunUntil([&] { return !succeeded.empty() || !failed.empty(); }));
  EXPECT_EQ(succeeded, "Alice");
  EXPECT_TRUE(failed.empty());

  // Emptied so that the last check of this test proves the second login did not call its success
  // callback; the name from the first login would hide that.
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

TEST_F(PlayerAccountsTest, OverlappingLoginsEachReportTheirOwnName) {
  ASSERT_EQ(server.Register("First", "secret-1", "first@example.com").status, 200);
  ASSERT_EQ(server.Register("Second", "secret-2", "second@example.com").status, 200);
  Login& login = Make<Login>("Login");
  std::vector<std::string> names;
  login.LoginAccount(
      "First", "secret-1", [&](const std::string& n) { names.push_back("1:" + n); }, nullptr);
  login.LoginAccount(
      "Second", "secret-2", [&](const std::string& n) { names.push_back("2:" + n); }, nullptr);
  // With both requests pending, this field already holds the second one. Each callback must
  // therefore get its name from its own request: a name read from this field would make the first
  // entry "1:Second".
  EXPECT_EQ(login.loginRequest->username, "Second") << "the latest request";
  ASSERT_TRUE(RunUntil([&] { return names.size() == 2; }));
  // The order is part of the check: the client answers requests in the order they were made, so
  // "1:" has to come before "2:".
  EXPECT_EQ(names, (std::vector<std::string>{"1:First", "2:Second"}));
}

TEST_F(PlayerAccountsTest, RegistrationSendsTheSignedTokenAndKeepsANewDeviceKey) {
  SignIn();
  // Copied after SignIn has waited for the identity, because before that the handler's fields are
  // empty.
  const std::string name = LeaderboardHandler::PlayGamesUsername;
  const std::string id = LeaderboardHandler::PlayGamesId;
  EXPECT_EQ(name, "Gamer_1");
  Register& reg = Make<Register>("Register");
  EXPECT_EQ(Register::Instance, &reg);
  bool ok = false;
  std::string failed;
  reg.RegisterAccount([&] { ok = true; }, [&](const std::string& m) { failed = m; });
  ASSERT_TRUE(RunUntil([&] { return ok || !failed.empty(); }));
  ASSERT_TRUE(ok) << failed;
  EXPECT_EQ(reg.registerUserRequest.username, name) << "the display name is the account's name";
  const std::string key = reg.registerUserRequest.password;
  EXPECT_EQ(key.size(), 64u);
  // The key must differ from the player ID, since the second login further down expects the ID to
  // be refused as a password.
  EXPECT_NE(key, id);
  EXPECT_EQ(reg.registerUserRequest.email, "") << "no address holds a credential";
  EXPECT_EQ(StoredCredentials::Username(), name);
  EXPECT_EQ(StoredCredentials::Password(), key);
  EXPECT_EQ(secureStore->Get("account-password"), key);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("password"));

  // The stored key logs in; the display name and player ID alone do not.
  Login& login = Make<Login>("Login");
  std::string loggedIn, refused;
  login.LoginAccount(
      name, key, [&](const std::string& n) { loggedIn = n; }, nullptr);
  // Sent second on the same client, so its refusal also means the login with the stored key has
  // been answered. If the ID were accepted, refused would stay empty and the wait below would
  // fail.
  login.LoginAccount(
      name, id, [&](const std::string& n) { loggedIn += "+" + n; },
      [&](const std::string& m) { refused = m; });
  ASSERT_TRUE(RunUntil([&] { return !refused.empty(); }));
  EXPECT_EQ(loggedIn, name);
  EXPECT_EQ(refused, "The user name or the password is wrong.");
}

TEST_F(PlayerAccountsTest, RegistrationWithNoSignInIsRefusedThroughTheFailureCallback) {
  Register& reg = Make<Register>("Register");
  std::string failed;
  // FAIL() returns from the function it stands in, so it needs a lambda that returns void. It
  // marks the test as failed but leaves only the lambda, not the test body.
  reg.RegisterAccount([] { FAIL() << "must not succeed"; }, [&](const std::string& m) { failed = m; });
  ASSERT_TRUE(RunUntil([&] { return !failed.empty(); }));
  // Looks for a part of the message, so the wording around it may change without breaking the
  // test.
  EXPECT_NE(failed.find("sign in again"), std::string::npos) << failed;
  EXPECT_EQ(StoredCredentials::Password(), "") << "nothing stored";
}

// The multiplayer button's flow, as the UI manager runs it: log in with the stored credentials;
// when that fails, register from the game-services sign-in and log in with what it stored.
class AccountFlow {
 public:
  // Only references are kept, and the callbacks capture this. The flow, the login and the
  // registration must all stay alive until done is true.
  explicit AccountFlow(Login& login, Register& reg) : login_(login), reg_(reg) {}
  void Run() {
    // The stored pair is read when Run is called, not when the flow is built, so a second flow
    // sees what the first one has saved.
    login_.LoginAccount(
        StoredCredentials::Username(), StoredCredentials::Password(),
        [this](const std::string& name) { Done("logged in as " + name); },
        [this](const std::string&) {
          steps.push_back("login failed");
          // Started from inside the failure callback. Each request begins only when the one before
          // it has been answered, which keeps the entries in steps in a fixed order.
          reg_.RegisterAccount(
              [this] {
                steps.push_back("registered");
                // After a successful registration the request still holds the name and the new
                // key, so both can be taken from it directly.
                login_.LoginAccount(
                    reg_.registerUserRequest.username, reg_.registerUserRequest.password,
                    [this](const std::string& name) { Done("logged in as " + name); },
                    [this](const std::string& m) { Done("failed: " + m); });
              },
              [this](const std::string& m) { Done("failed: " + m); });
        });
  }
  std::vector<std::string> steps;
  bool done = false;

 private:
  // Success and failure both end here. A wait on done therefore finishes on either outcome, and
  // the last entry in steps tells which one it was.
  void Done(std::string step) {
    steps.push_back(std::move(step));
    done = true;
  }
  Login& login_;
  Register& reg_;
};

TEST_F(PlayerAccountsTest, FirstUseRegistersSecondUseLogsInWithStoredCredentialsLogoutClearsThem) {
  // Stores an empty name and password, so the first login is refused and the flow has to take the
  // registration path.
  StoredCredentials::InitializeAtFirstStart();
  SignIn();
  Login& login = Make<Login>("Login");
  Register& reg = Make<Register>("Register");
  AccountFlow first(login, reg);
  first.Run();
  ASSERT_TRUE(RunUntil([&] { return first.done; }));
  EXPECT_EQ(first.steps, (std::vector<std::string>{"login failed", "registered", "logged in as Gamer_1"}));
  const std::string key = StoredCredentials::Password();
  ASSERT_EQ(key.size(), 64u);

  // The next run: no sign-in needed, the stored credentials log in by themselves.
  LeaderboardHandler::ResetForTests();
  // A new flow is needed because steps and done keep their values from the first run. With the
  // sign-in reset, falling back to registration could not succeed, and it would show as "login
  // failed" in the steps.
  AccountFlow second(login, reg);
  second.Run();
  ASSERT_TRUE(RunUntil([&] { return second.done; }));
  EXPECT_EQ(second.steps, (std::vector<std::string>{"logged in as Gamer_1"}));

  // Logging out leaves the key nowhere: not in the secure store, not in the preferences.
  e.scenes().SetBuildList({{"Login", [](engine::Scene&) {}}});
  Logout& logout = Make<Logout>("Logout");
  logout.LogoutAccount();
  EXPECT_EQ(StoredCredentials::Username(), "");
  // Expects no entry at all rather than an empty one: logout removes the entry, while a first
  // start writes an empty string.
  EXPECT_EQ(secureStore->Get("account-password"), std::nullopt);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("password"));
  std::ifstream file(engine::PlayerPrefs::FilePath());
  // The extra parentheses around the first iterator keep this line from being parsed as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Searching the whole text also finds the key if it was written under a name other than
  // "password".
  EXPECT_EQ(text.find(key), std::string::npos);
}

TEST_F(PlayerAccountsTest, LogoutEmptiesTheNameAndOpensLogin) {
  e.scenes().SetBuildList({{"Lobby", [](engine::Scene&) {}}, {"Login", [](engine::Scene&) {}}});
  e.scenes().LoadSceneNow("Lobby");
  auto username = std::make_shared<StringSO>();
  username->Value = "Alice";
  Logout& logout = Make<Logout>("Logout");
  // The test and the component share one string asset, so emptying it in LogoutAccount is visible
  // through the local pointer.
  logout.Username = username;
  logout.LogoutAccount();
  EXPECT_EQ(username->Value, "");
  // The scenes are looked at only after one more frame, so the test does not depend on the change
  // happening inside LogoutAccount.
  e.Step();
  ASSERT_NE(e.scenes().GetSceneByName("Login"), nullptr);
  EXPECT_EQ(e.scenes().GetSceneByName("Lobby"), nullptr) << "in place of all open scenes";
}

TEST_F(PlayerAccountsTest, FirstStartWithNoStoredCredentials) {
  StoredCredentials::InitializeAtFirstStart();
  // The key exists although its value is empty. That presence is what tells a later start from the
  // first one.
  EXPECT_TRUE(engine::PlayerPrefs::HasKey("username"));
  EXPECT_EQ(StoredCredentials::Username(), "");
  EXPECT_EQ(secureStore->Get("account-password"), "");
  EXPECT_EQ(StoredCredentials::Password(), "");

  StoredCredentials::Save("Alice", "secret-1");
  // Writing the empty values again here would lose the saved account at every restart.
  StoredCredentials::InitializeAtFirstStart();  // not a first start any more
  EXPECT_EQ(StoredCredentials::Username(), "Alice");
  EXPECT_EQ(StoredCredentials::Password(), "secret-1");
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("password")) << "the password never goes to plain preferences";

  StoredCredentials::Clear();
  EXPECT_EQ(StoredCredentials::Username(), "");
  EXPECT_EQ(StoredCredentials::Password(), "");
}

// A secure store the test controls: lasting or for this run only, and one that can refuse to store.
class ScriptedSecureStore final : public platform::SecureStore {
 public:
  ScriptedSecureStore(bool lasting, bool refusesSet) : lasting_(lasting), refusesSet_(refusesSet) {}
  std::optional<std::string> Get(const std::string& key) override {
    auto it = values.find(key);
    // A missing entry gives nullopt and an empty entry gives "". The tables below depend on
    // telling the two apart.
    return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  bool Set(const std::string& key, const std::string& value) override {
    // A refused Set leaves an earlier value as it was and returns false, so the caller can tell
    // that nothing was stored.
    if (refusesSet_) return false;
    values[key] = value;
    return true;
  }
  // Returns true for an absent key too, and works even when Set refuses.
  bool Remove(const std::string& key) override {
    values.erase(key);
    return true;
  }
  // Only reports what the test chose. The values live in the map either way, so the code under
  // test has to act on this answer.
  bool persistent() const override { return lasting_; }
  std::map<std::string, std::string> values;

 private:
  bool lasting_, refusesSet_;
};

// Returns an empty string when the file cannot be opened, so a search for a password in it then
// finds nothing, as the callers want.
std::string PrefsFileText() {
  std::ifstream file(engine::PlayerPrefs::FilePath());
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

TEST_F(PlayerAccountsTest, AnEarlierVersionsPlainPasswordMovesOnlyIntoALastingStore) {
  enum class Store { Lasting, MemoryOnly, LastingButRefuses };
  const std::optional<std::string> none;
  // One starting state and what must be left after Password() has been read. In the optional
  // fields nullopt means no entry, while "" means an entry that is present but empty.
  struct Case {
    const char* name;
    Store store;
    std::optional<std::string> secureBefore;
    std::optional<std::string> plainBefore;
    std::string password;                    // what Password() reads
    std::optional<std::string> secureAfter;  // the secure entry afterwards
    bool plainStays;                         // the plain preference is still on disk
  };
  // For example, a memory-only store with "old-secret" in the plain preference gets a copy, but
  // the plain entry stays, because the copy would be gone after this run. A lasting store takes
  // the password and the plain entry goes. When Set is refused, the secure side stays without an
  // entry and Password() still answers from the plain one.
  const std::vector<Case> cases = {
      {"moved into a lasting store", Store::Lasting, none, "old-secret", "old-secret", "old-secret", false},
      {"an empty secure entry does not hide it", Store::Lasting, "", "old-secret", "old-secret", "old-secret",
       false},
      {"memory only: the plain copy is the only lasting one", Store::MemoryOnly, none, "old-secret",
       "old-secret", "old-secret", true},
      {"memory only, empty entry", Store::MemoryOnly, "", "old-secret", "old-secret", "old-secret", true},
      {"a keyring that refuses keeps nothing, the plain copy stays", Store::LastingButRefuses, none,
       "old-secret", "old-secret", none, true},
      {"a lasting secure password wins, the plain leftover goes", Store::Lasting, "new-key", "old-secret",
       "new-key", "new-key", false},
      {"nothing stored anywhere", Store::Lasting, none, none, "", none, false},
      {"an empty plain password is nothing to move", Store::Lasting, none, "", "", none, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All rows share one fixture, so preferences left by the row before have to go first.
    engine::PlayerPrefs::DeleteAll();
    // Lasting gives (true, false), MemoryOnly gives (false, false) and LastingButRefuses gives
    // (true, true).
    auto store = std::make_shared<ScriptedSecureStore>(c.store != Store::MemoryOnly,
                                                       c.store == Store::LastingButRefuses);
    // Written straight into the map, so that preparing a row does not pass through Set.
    if (c.secureBefore) store->values["account-password"] = *c.secureBefore;
    platform::SetSecureStore(store);
    engine::PlayerPrefs::SetString("username", "Old");
    if (c.plainBefore) engine::PlayerPrefs::SetString("password", *c.plainBefore);

    // This read also carries out the move, so it has to come before the checks on both places.
    EXPECT_EQ(StoredCredentials::Password(), c.password);
    EXPECT_EQ(store->Get("account-password"), c.secureAfter);
    EXPECT_EQ(engine::PlayerPrefs::HasKey("password"), c.plainStays);
    // The row with an empty plain password keeps its entry and is skipped here. That matters
    // because searching for an empty string matches at position 0 of any text.
    if (c.plainBefore && !c.plainStays) {
      EXPECT_EQ(PrefsFileText().find(*c.plainBefore), std::string::npos) << "gone from the file too";
    }
    // The second read meets the state the move has left, so it would reveal a password whose only
    // copy was lost.
    EXPECT_EQ(StoredCredentials::Password(), c.password) << "reads the same a second time";
    StoredCredentials::InitializeAtFirstStart();
    EXPECT_EQ(StoredCredentials::Username(), "Old") << "not a first start";
  }
}

TEST_F(PlayerAccountsTest, SavingAndLogoutHandleTheEarlierVersionsPlainPassword) {
  struct Case {
    const char* name;
    bool lasting;
    std::string saved;
    bool plainStays;
  };
  // The plain entry may stay only when the store does not last and the saved password equals it.
  // With "new-key" in a memory-only store, a leftover "old-secret" would come back as the password
  // on the next run, so it has to go.
  const std::vector<Case> cases = {
      {"memory only, the same password: the plain copy is still the lasting one", false, "old-secret", true},
      {"memory only, a new password: the plain copy is out of date", false, "new-key", false},
      {"a lasting store has the new password", true, "new-key", false},
      {"a lasting store has the same password", true, "old-secret", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::PlayerPrefs::DeleteAll();
    auto store = std::make_shared<ScriptedSecureStore>(c.lasting, false);
    platform::SetSecureStore(store);
    // Password() has not been called yet in this row, so nothing has been moved and Save meets the
    // plain entry itself.
    engine::PlayerPrefs::SetString("password", "old-secret");
    StoredCredentials::Save("Old", c.saved);
    EXPECT_EQ(store->Get("account-password"), c.saved);
    EXPECT_EQ(engine::PlayerPrefs::HasKey("password"), c.plainStays);
    EXPECT_EQ(StoredCredentials::Password(), c.saved);

    StoredCredentials::Clear();  // logout: from every place
    EXPECT_EQ(store->Get("account-password"), std::nullopt);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("password"));
    EXPECT_EQ(PrefsFileText().find("old-secret"), std::string::npos);
    EXPECT_EQ(StoredCredentials::Username(), "");
    EXPECT_EQ(StoredCredentials::Password(), "");
  }
}

}  // namespace
}  // namespace game
