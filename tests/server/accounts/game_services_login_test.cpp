// The account of a game-services player: opened by the signed identity token of its sign-in, and
// afterwards by its device key; never by the display name and player ID, which are public.
#include <sqlite3.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/secret_text.h"
#include "server/accounts/password_hasher.h"
#include "server/http/service_probes.h"
#include "server/store/sqlite_store.h"
#include "server/test_http_server.h"

namespace server {
namespace {

using testing::Reply;
using testing::TestHttpServer;

// Both keys are 64 characters from the hex alphabet, because the server answers 400 to a key of 12
// characters or one made of 'z'. They differ so that a test can tell which key the account holds
// after a second use.
const std::string kDeviceKeyA(64, 'a');
const std::string kDeviceKeyB(64, 'b');

struct SignedIn {
  std::string playerId;
  std::string displayName;
  std::string identityToken;
};

// GoogleTest builds a new fixture for each test, so a clock moved with server.now or an account
// added in one test is gone in the next. SetUp starts the server first, so a test that writes to
// the database itself has to stop it and start it again.
class GameServicesLoginTest : public ::testing::Test {
 protected:
  void SetUp() override { server.Start(); }

  // The game device key decides who the player is, so calls that leave it out sign in the same
  // player again, with a fresh identity token each time. The EXPECT does not stop the test on a
  // failed sign-in; fields missing from the reply come back as empty strings.
  SignedIn SignIn(const std::string& displayName, const std::string& gameDeviceKey = "game-device-key-0001") {
    Reply r = server.SignIn(gameDeviceKey, displayName);
    EXPECT_EQ(r.status, 200) << r.text;
    return {r.body.value("playerId", ""), r.body.value("displayName", ""), r.body.value("identityToken", "")};
  }

  // An account as earlier games made it: the display name, the player ID as its password and an
  // e-mail address of the two. Written straight to the database, as the API no longer makes one.
  std::string AddLegacyAccount(const SignedIn& player, const std::string& password) {
    // The server is stopped while a second store writes to its database. The inner block matters:
    // it ends the store's life before Start opens the same file again.
    server.Stop();
    std::string accountId = base::RandomHex(8);
    {
      auto store = SqliteStore::Open((server.dir() / "accounts.db").string());
      EXPECT_TRUE(store.ok());
      std::string hash = PasswordHasher(HashParams::ForTestsOnly()).Hash(password).value();
      EXPECT_TRUE(store.value()
                      ->CreateAccount({accountId, kDefaultTitleId, player.displayName,
                                       player.displayName + "@" + player.playerId + ".com", hash, 0, "", ""})
                      .ok());
    }
    server.Start();
    return accountId;
  }

  // One column of one account, read from the database file.
  std::string Column(const std::string& accountId, const std::string& column) {
    // This opens its own connection to the file while the server may be running, and only reads. A
    // missing row, a NULL and an empty column all come back as "", so a check for "" proves
    // something only beside another column of the same account that is not empty, such as the
    // email.
    sqlite3* db = nullptr;
    sqlite3_open((server.dir() / "accounts.db").c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    // SQL cannot bind a column name, so it is pasted into the statement and must be a fixed name
    // from the test. The account ID is a value and is bound.
    std::string sql = "SELECT " + column + " FROM accounts WHERE player_id = ?1";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, accountId.c_str(), -1, SQLITE_TRANSIENT);
    std::string value;
    // SQLite owns the text and frees it when the statement is finalized, so it is copied into
    // value before that.
    if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
      value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
  }

  TestHttpServer server;
};

TEST_F(GameServicesLoginTest, FirstUseMakesTheAccountAndItsDeviceKeyLogsInAfterwards) {
  SignedIn player = SignIn("Gamer_1");
  Reply first = server.LoginWithGameServices(player.identityToken, kDeviceKeyA);
  ASSERT_EQ(first.status, 200) << first.text;
  EXPECT_EQ(first.body["username"], "Gamer_1") << "the display name is the room-service name";
  EXPECT_EQ(first.body["created"], true);
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // ticket begins with "st1.".
  EXPECT_EQ(first.body["sessionTicket"].get<std::string>().rfind("st1.", 0), 0u) << "a signed ticket";
  std::string accountId = first.body["playerId"];

  Reply byKey = server.Login("Gamer_1", kDeviceKeyA);
  ASSERT_EQ(byKey.status, 200) << byKey.text;
  EXPECT_EQ(byKey.body["playerId"], accountId);

  // The second use finds the same account and gives it the new key; the old one stops working.
  Reply second = server.LoginWithGameServices(SignIn("Gamer_1").identityToken, kDeviceKeyB);
  ASSERT_EQ(second.status, 200) << second.text;
  EXPECT_EQ(second.body["playerId"], accountId);
  EXPECT_EQ(second.body["created"], false);
  EXPECT_EQ(server.Login("Gamer_1", kDeviceKeyB).status, 200);
  EXPECT_EQ(server.Login("Gamer_1", kDeviceKeyA).status, 401);

  // What the database keeps holds nothing that opens the account.
  EXPECT_EQ(Column(accountId, "email"), accountId + "@players.invalid");
  EXPECT_EQ(Column(accountId, "password_hash"), "");
  // Key B is the one in force by now, so its digest is the one to compare with. A plain, unkeyed
  // digest would equal SecretDigest(kDeviceKeyB) and fail the second check.
  std::string digest = Column(accountId, "device_key_hash");
  EXPECT_EQ(digest.size(), 64u);
  EXPECT_NE(digest, base::SecretDigest(kDeviceKeyB)) << "the digest is keyed";
}

TEST_F(GameServicesLoginTest, ADisplayNameAndPlayerIdAloneOpenNothing) {
  SignedIn player = SignIn("Gamer_2");
  // The account has to exist before the attempts below; otherwise a 401 could simply mean that
  // there is no such user.
  ASSERT_EQ(server.LoginWithGameServices(player.identityToken, kDeviceKeyA).status, 200);
  // As earlier games logged in: the display name and the player ID as the password.
  Reply asPassword = server.Login(player.displayName, player.playerId);
  EXPECT_EQ(asPassword.status, 401);
  EXPECT_EQ(asPassword.body["error"], "InvalidUsernameOrPassword");
  // A registration with the ID as the password is refused; no account opens with it.
  Reply registered = server.Register("Gamer_2b", player.playerId, "gamer2b@example.com");
  EXPECT_EQ(registered.status, 400);
  EXPECT_EQ(registered.body["error"], "InvalidPassword");
  // And no token can be put together from them.
  for (const std::string& forged :
       {player.playerId, player.displayName + "." + player.playerId,
        "gs2." + player.playerId + "." + std::to_string(server.now + 600) + "." + std::string(16, '0') + "." +
            player.displayName + "." + std::string(64, '0')}) {
    // The third forgery has the right prefix, the real ID and name, and an expiry 600 seconds
    // ahead, which leaves its made-up signature as the reason to refuse it. Key B is sent so that
    // the login after the loop can show whether a refused request changed the account's key.
    Reply r = server.LoginWithGameServices(forged, kDeviceKeyB);
    EXPECT_EQ(r.status, 401) << forged;
    EXPECT_EQ(r.body["error"], "Unauthorized");
  }
  EXPECT_EQ(server.Login(player.displayName, kDeviceKeyB).status, 401) << "a refused token set no key";
}

TEST_F(GameServicesLoginTest, AnExpiredOrAlteredTokenIsRefused) {
  SignedIn player = SignIn("Gamer_3");
  std::string renamed = player.identityToken;
  // The name stands readable in the token, and its replacement is also seven characters long, so
  // the layout stays intact and only the signed content changes. If the name were not found,
  // replace would throw and the test would fail.
  renamed.replace(renamed.find("Gamer_3"), 7, "Gamer_4");
  Reply altered = server.LoginWithGameServices(renamed, kDeviceKeyA);
  EXPECT_EQ(altered.status, 401);
  EXPECT_EQ(altered.body["error"], "Unauthorized");

  // The test clock is moved instead of waiting. It lands exactly on the expiry, which already
  // counts as expired.
  server.now += 600;  // the token's ten minutes are over
  Reply expired = server.LoginWithGameServices(player.identityToken, kDeviceKeyA);
  EXPECT_EQ(expired.status, 401);
  EXPECT_EQ(expired.body["error"], "Unauthorized");
  EXPECT_NE(expired.body["errorMessage"].get<std::string>().find("sign in again"), std::string::npos);
  EXPECT_EQ(server.LoginWithGameServices(SignIn("Gamer_3").identityToken, kDeviceKeyA).status, 200);
}

TEST_F(GameServicesLoginTest, AnEarlierGamesAccountIsLinkedOnFirstUseAndKeepsItsName) {
  SignedIn player = SignIn("Oldtimer");
  // The player signs in first because the old account is built from the player ID.
  // AddLegacyAccount restarts the server, so what follows also relies on the player's record being
  // kept in the database.
  std::string accountId = AddLegacyAccount(player, player.playerId);
  // The stored hash was made from this very player ID, so the 401 is not a wrong password: the
  // server turns down a player ID as a password even when it matches.
  EXPECT_EQ(server.Login("Oldtimer", player.playerId).status, 401) << "refused even before it is linked";

  Reply linked = server.LoginWithGameServices(SignIn("Oldtimer").identityToken, kDeviceKeyA);
  ASSERT_EQ(linked.status, 200) << linked.text;
  EXPECT_EQ(linked.body["playerId"], accountId);
  EXPECT_EQ(linked.body["username"], "Oldtimer");
  EXPECT_EQ(linked.body["created"], false);
  EXPECT_EQ(Column(accountId, "gameservices_player_id"), player.playerId);
  EXPECT_EQ(Column(accountId, "password_hash"), "") << "the public ID no longer opens it";
  EXPECT_EQ(Column(accountId, "email"), accountId + "@players.invalid") << "nor is it kept in the address";
  EXPECT_EQ(server.Login("Oldtimer", kDeviceKeyA).status, 200);
}

TEST_F(GameServicesLoginTest, TheHashOfALinkWaitsOnTheHashWorkersWhileOtherSignInsAreAnswered) {
  SignedIn player = SignIn("Oldtimer");
  std::string accountId = AddLegacyAccount(player, player.playerId);
  std::string token = SignIn("Oldtimer").identityToken;
  // The gate is made after AddLegacyAccount, which restarts the server, so it holds the workers of
  // the server now running. The token is fetched beforehand too, which leaves the thread with a
  // single request to send.
  testing::HashGate gate(server.server().hashWorkers());
  Reply linked;
  std::thread linking([&] { linked = server.LoginWithGameServices(token, kDeviceKeyA); });
  // One queued job shows that the link has reached its hash and is held there. Without this wait
  // the newcomer's request could be answered before the link had even arrived, and the test would
  // prove nothing.
  ASSERT_TRUE(testing::Eventually([&] { return server.server().hashWorkers().queued() == 1; }))
      << "the link's check waits for a hash worker";
  // Another game device key and an unused name make this a first use, with no older account whose
  // hash must be checked. If it did need a hash, it would queue behind the closed gate.
  EXPECT_EQ(
      server.LoginWithGameServices(SignIn("Newcomer", "game-device-key-0002").identityToken, kDeviceKeyB)
          .status,
      200)
      << "a first use costs no hash and is answered meanwhile";
  gate.Open();
  // The thread writes linked, so it may be read only after the join.
  linking.join();
  ASSERT_EQ(linked.status, 200) << linked.text;
  EXPECT_EQ(linked.body["playerId"], accountId);
}

TEST_F(GameServicesLoginTest, SomeoneElsesAccountOfTheSameNameIsNotTaken) {
  ASSERT_EQ(server.Register("Taken", "secret-1", "taken@example.com").status, 200);
  SignedIn player = SignIn("Taken");
  Reply r = server.LoginWithGameServices(player.identityToken, kDeviceKeyA);
  EXPECT_EQ(r.status, 409);
  EXPECT_EQ(r.body["error"], "UsernameNotAvailable");
  EXPECT_EQ(server.Login("Taken", "secret-1").status, 200) << "the owner's password still works";
  EXPECT_EQ(server.Login("Taken", kDeviceKeyA).status, 401);
  // Each such check costs a hash, so they are throttled like failed logins.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(server.LoginWithGameServices(SignIn("Taken").identityToken, kDeviceKeyA).status, 409);
  Reply throttled = server.LoginWithGameServices(SignIn("Taken").identityToken, kDeviceKeyA);
  EXPECT_EQ(throttled.status, 429);
  EXPECT_EQ(throttled.body["error"], "TooManyRequests");
  // Five minutes on the test clock keep the throttling just reached out of the second half, which
  // expects 409 and 200, not 429.
  server.now += 300;

  // An earlier game's account of that name made from another player's ID is not this player's either.
  SignedIn other = SignIn("Another", "game-device-key-0002");
  AddLegacyAccount(other, other.playerId);
  // Both players are called Another, but the stored hash was made from the ID of the player with
  // key 0002. Key 0003 yields a different ID that does not match it, hence 409, while key 0002
  // matches and is linked.
  EXPECT_EQ(server.LoginWithGameServices(SignIn("Another", "game-device-key-0003").identityToken, kDeviceKeyA)
                .status,
            409);
  EXPECT_EQ(server.LoginWithGameServices(SignIn("Another", "game-device-key-0002").identityToken, kDeviceKeyB)
                .status,
            200);
}

TEST_F(GameServicesLoginTest, SimultaneousFirstUsesOfOnePlayerMakeOneAccount) {
  std::vector<std::string> tokens;
  // The six sign-ins run one after another, and a later one must not cancel the identity tokens of
  // those before it, since all six are expected to open the account.
  for (int i = 0; i < 6; ++i) tokens.push_back(SignIn("Racer_1").identityToken);
  // The vectors get their full size up front so that each thread writes only its own element and
  // nothing is reallocated; they are read after the joins.
  std::vector<std::string> ids(6);
  std::vector<int> statuses(6);
  std::vector<std::thread> threads;
  for (int i = 0; i < 6; ++i)
    threads.emplace_back([&, i] {
      // The last character is the thread's number, so thread 3 sends 63 times c and then 3. The
      // keys differ but remain 64 hex digits.
      Reply r = server.LoginWithGameServices(tokens[i], std::string(63, 'c') + char('0' + i));
      statuses[i] = r.status;
      ids[i] = r.body.value("playerId", "");
    });
  for (auto& t : threads) t.join();
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(statuses[i], 200) << i;
    // Six failed requests would also have equal, empty IDs, so this means something only together
    // with the status check.
    EXPECT_EQ(ids[i], ids[0]) << i;
  }
}

TEST_F(GameServicesLoginTest, RequestsAreCheckedInOrder) {
  SignedIn player = SignIn("Gamer_5");
  struct Row {
    const char* name;
    nlohmann::json body;
    int status;
    const char* code;
  };
  // The rows between the first and the last carry a genuine token, so their 400 comes from the
  // field they name. A missing token is a malformed request (400), while an empty one is a token
  // that fails (401).
  const std::vector<Row> rows = {
      {"no token", {{"titleId", "SORTSMASH"}, {"deviceKey", kDeviceKeyA}}, 400, "InvalidParams"},
      {"no device key",
       {{"titleId", "SORTSMASH"}, {"identityToken", player.identityToken}},
       400,
       "InvalidParams"},
      {"wrong title",
       {{"titleId", "other"}, {"identityToken", player.identityToken}, {"deviceKey", kDeviceKeyA}},
       400,
       "InvalidTitleId"},
      {"short device key",
       {{"titleId", "SORTSMASH"}, {"identityToken", player.identityToken}, {"deviceKey", "abc123abc123"}},
       400,
       "InvalidParams"},
      {"device key not hex",
       {{"titleId", "SORTSMASH"},
        {"identityToken", player.identityToken},
        {"deviceKey", std::string(64, 'z')}},
       400,
       "InvalidParams"},
      {"empty token",
       {{"titleId", "SORTSMASH"}, {"identityToken", ""}, {"deviceKey", kDeviceKeyA}},
       401,
       "Unauthorized"},
  };
  for (const Row& row : rows) {
    Reply r = server.PostJson("/v1/accounts/login-with-gameservices", row.body);
    EXPECT_EQ(r.status, row.status) << row.name << ": " << r.text;
    EXPECT_EQ(r.body["error"], row.code) << row.name;
  }
}

TEST_F(GameServicesLoginTest, PlayersFromBeforeKeyedDigestsSignInAsThemselves) {
  const std::string gameKey = "game-device-key-from-an-older-server";
  server.Stop();
  {
    // What an older server wrote: the plain digest of the key.
    sqlite3* db = nullptr;
    auto store = SqliteStore::Open((server.dir() / "accounts.db").string());
    ASSERT_TRUE(store.ok());
    // The store is dropped before the raw connection writes, so the two do not hold the file at
    // once.
    store.value().reset();
    sqlite3_open((server.dir() / "accounts.db").c_str(), &db);
    // The insert names no columns, so it has to match the players table value for value: ID,
    // digest, name and 0. If the table gains a column, the ASSERT below fails and this line needs
    // changing.
    std::string sql = "INSERT INTO players VALUES ('" + std::string(32, 'e') + "', '" +
                      base::SecretDigest(gameKey) + "', 'Veteran', 0)";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  server.Start();
  Reply r = server.SignIn(gameKey, "Veteran");
  ASSERT_EQ(r.status, 200) << r.text;
  // If the old digest were not recognised, the sign-in would make a new player with another ID.
  // The second sign-in checks that the record is still found after the first one has dealt with
  // it.
  EXPECT_EQ(r.body["playerId"], std::string(32, 'e'));
  EXPECT_EQ(server.SignIn(gameKey, "Veteran").body["playerId"], std::string(32, 'e'))
      << "and again, now keyed";
}

TEST(ServerKeysTest, TokensOutliveARestartAndAKeyFileDecidesWhichAreTrusted) {
  TestHttpServer server;
  server.Start();
  std::string token = server.SignIn("game-device-key-0001", "Keeper").body["identityToken"];
  server.Start();  // a restart on the same database keeps its key
  EXPECT_EQ(server.LoginWithGameServices(token, kDeviceKeyA).status, 200);

  std::string keyFile = (server.dir() / "signin.key").string();
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // server reads it. Its key is 64 hex digits, and the newline after them is accepted.
  std::ofstream(keyFile) << std::string(64, '7') << "\n";
  server.signInKeyFile = keyFile;
  server.Start();
  Reply refused = server.LoginWithGameServices(token, kDeviceKeyA);
  EXPECT_EQ(refused.status, 401) << "signed with the database's key, not the file's";
  std::string fromFileKey = server.SignIn("game-device-key-0001", "Keeper").body["identityToken"];
  EXPECT_EQ(server.LoginWithGameServices(fromFileKey, kDeviceKeyA).status, 200);
}

TEST(ServerKeysTest, AMalformedKeyFileStopsTheStartWithoutShowingIt) {
  std::string dir = ::testing::TempDir();
  // The first content is not hex; the second is, but with 62 digits it is two short of the 64
  // accepted above.
  for (const std::string& content : {std::string("not-a-key-at-all-secret-text"), std::string(62, '7')}) {
    std::string path = dir + "/bad-signin.key";
    std::ofstream(path) << content;
    HttpServerOptions options;
    options.host = "127.0.0.1";
    // Port 0 lets the system pick a free port, so the test cannot collide with another server.
    options.port = 0;
    options.dbPath = ":memory:";
    options.signInKeyFile = path;
    HttpServer server(options);
    base::Status s = server.Start();
    ASSERT_FALSE(s.ok());
    // The message must name the file, so that the operator can find it, but must not repeat its
    // content, which may be nearly a real key and would end up in logs.
    EXPECT_NE(s.message.find(path), std::string::npos) << s.message;
    EXPECT_EQ(s.message.find(content), std::string::npos) << s.message;
  }
  // A key file that is named but absent is an error too; the server does not fall back to the
  // database's key.
  HttpServerOptions missing;
  missing.port = 0;
  missing.dbPath = ":memory:";
  missing.signInKeyFile = dir + "/no-such.key";
  EXPECT_FALSE(HttpServer(missing).Start().ok());
}

}  // namespace
}  // namespace server
