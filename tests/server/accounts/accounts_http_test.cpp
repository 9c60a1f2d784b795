/*
 * Drives the account server over HTTP and checks status codes, JSON error codes and the state left
 * behind. Most tests use a fixture that starts a server of its own, so names, throttling counts
 * and metrics start from nothing each time. Requests go through helpers that return a Reply with
 * the status, the raw text, the parsed body and the Retry-After value. Time comes from a clock
 * that a test can move forward. The last two tests stand apart: one starts a second server on a
 * taken port, the other runs with the default hash cost.
 */
#include <httplib.h>

#include <algorithm>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "server/accounts/password_hasher.h"
#include "server/test_http_server.h"

namespace server {
namespace {

using nlohmann::json;
using testing::Reply;
using testing::TestHttpServer;

class AccountsHttpTest : public ::testing::Test {
 protected:
  // The server starts here and not in the constructor, so it is already listening when the test
  // body sends its first request.
  void SetUp() override { server.Start(); }
  TestHttpServer server;
};

TEST_F(AccountsHttpTest, RegisterThenLoginAndWrongPairs) {
  Reply reg = server.Register("Alice", "secret-1", "alice@example.com");
  ASSERT_EQ(reg.status, 200) << reg.text;
  EXPECT_EQ(reg.body["username"], "Alice");
  std::string playerId = reg.body["playerId"];
  EXPECT_FALSE(playerId.empty());

  Reply login = server.Login("Alice", "secret-1");
  ASSERT_EQ(login.status, 200) << login.text;
  EXPECT_EQ(login.body["playerId"], playerId);
  EXPECT_GE(login.body["sessionTicket"].get<std::string>().size(), 32u);

  // A wrong password and an unknown name must give the same status and code, so that a reply
  // doesn't reveal which names exist.
  for (auto [user, password] : {std::pair{"Alice", "secret-2"}, std::pair{"Nobody", "secret-1"}}) {
    Reply bad = server.Login(user, password);
    EXPECT_EQ(bad.status, 401) << user;
    EXPECT_EQ(bad.body["error"], "InvalidUsernameOrPassword") << user;
    EXPECT_FALSE(bad.body["errorMessage"].get<std::string>().empty());
  }
}

TEST_F(AccountsHttpTest, DuplicateNameAndEmailAreRefusedIgnoringCase) {
  ASSERT_EQ(server.Register("Alice", "secret-1", "alice@example.com").status, 200);
  // Only the name collides here, as the email is new; in the next request only the email does.
  // Each 409 can therefore have just one cause, and the error code must name it.
  Reply name = server.Register("ALICE", "secret-1", "other@example.com");
  EXPECT_EQ(name.status, 409);
  EXPECT_EQ(name.body["error"], "UsernameNotAvailable");
  Reply email = server.Register("Bob", "secret-1", "Alice@Example.com");
  EXPECT_EQ(email.status, 409);
  EXPECT_EQ(email.body["error"], "EmailAddressNotAvailable");
  EXPECT_EQ(server.Login("Bob", "secret-1").status, 401);  // nothing half-made
}

TEST_F(AccountsHttpTest, SimultaneousRegistrationsOfOneNameLeaveOneWinner) {
  // Sized before the threads start, so each one writes its own element and the vector never
  // reallocates. No lock is needed as long as the results are read after the joins.
  std::vector<int> statuses(8);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      // The emails differ, so the name is the one thing the threads compete for. The index is
      // captured by copy because the loop variable moves on while the thread runs.
      statuses[i] = server.Register("Racer", "secret-1", "racer" + std::to_string(i) + "@example.com").status;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 1);
  // The losers must get the ordinary conflict reply. A server error from a clash in the database
  // would not count as one.
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 409), 7);
}

// One row of the validation table. The body is raw text and not JSON, so that a row can also send
// something that doesn't parse.
struct BadRequest {
  const char* name;
  const char* path;
  std::string body;
  int status;
  const char* code;
};

// Starts from a registration that would succeed and changes only what a row names, so the expected
// error can come from nothing else.
json Reg(json overrides) {
  json body = {
      {"titleId", "SORTSMASH"}, {"username", "Carol"}, {"password", "secret-1"}, {"email", "c@example.com"}};
  for (auto& [k, v] : overrides.items()) {
    // A null has two uses. {"-email", nullptr} removes the email field, while {"password",
    // nullptr} sends the password as JSON null. A key given with null must not be empty, because
    // its first character is read.
    if (v.is_null() && k.front() == '-')
      body.erase(k.substr(1));
    else
      body[k] = v;
  }
  return body;
}

TEST_F(AccountsHttpTest, EveryValidationCodeFromOneTable) {
  // The deep nesting row is 8000 + 8000 = 16000 bytes, under the limit of 16384, so it is refused
  // for its content and not its size; the 17000-letter email goes over and gets 413. The length
  // rows sit just outside the limits: names of 2 and 21 characters, passwords of 5 and 101. Login
  // has rows of its own because it checks the title and the name as well.
  const std::vector<BadRequest> rows = {
      {"malformed JSON", "/v1/accounts/register", R"({"titleId": "SORTSMASH", )", 400, "InvalidParams"},
      {"not an object", "/v1/accounts/register", R"(["Carol"])", 400, "InvalidParams"},
      {"empty body", "/v1/accounts/login", "", 400, "InvalidParams"},
      {"missing username", "/v1/accounts/register", Reg({{"-username", nullptr}}).dump(), 400,
       "InvalidParams"},
      {"missing email", "/v1/accounts/register", Reg({{"-email", nullptr}}).dump(), 400, "InvalidParams"},
      {"number as username", "/v1/accounts/register", Reg({{"username", 12345}}).dump(), 400,
       "InvalidParams"},
      {"null password", "/v1/accounts/register", Reg({{"password", nullptr}}).dump(), 400, "InvalidParams"},
      {"array as title", "/v1/accounts/login",
       R"({"titleId":["SORTSMASH"],"username":"Carol","password":"secret-1"})", 400, "InvalidParams"},
      {"body over 16 KiB", "/v1/accounts/register",
       Reg({{"email", std::string(17000, 'a') + "@x.com"}}).dump(), 413, "InvalidParams"},
      {"deep nesting", "/v1/accounts/login", std::string(8000, '[') + std::string(8000, ']'), 400,
       "InvalidParams"},
      {"wrong title", "/v1/accounts/register", Reg({{"titleId", "other-game"}}).dump(), 400,
       "InvalidTitleId"},
      {"wrong title at login", "/v1/accounts/login",
       R"({"titleId":"","username":"Carol","password":"secret-1"})", 400, "InvalidTitleId"},
      {"name too short", "/v1/accounts/register", Reg({{"username", "ab"}}).dump(), 400, "InvalidUsername"},
      {"name too long", "/v1/accounts/register", Reg({{"username", std::string(21, 'a')}}).dump(), 400,
       "InvalidUsername"},
      {"SQL in name", "/v1/accounts/register", Reg({{"username", "x'; DROP TABLE accounts;--"}}).dump(), 400,
       "InvalidUsername"},
      {"SQL in login name", "/v1/accounts/login",
       R"({"titleId":"SORTSMASH","username":"a' OR '1'='1","password":"secret-1"})", 400, "InvalidUsername"},
      {"space in name", "/v1/accounts/register", Reg({{"username", "Ca rol"}}).dump(), 400,
       "InvalidUsername"},
      {"non-ASCII name", "/v1/accounts/register", Reg({{"username", "Caról"}}).dump(), 400,
       "InvalidUsername"},
      {"password too short", "/v1/accounts/register", Reg({{"password", "12345"}}).dump(), 400,
       "InvalidPassword"},
      {"password too long", "/v1/accounts/register", Reg({{"password", std::string(101, 'p')}}).dump(), 400,
       "InvalidPassword"},
      {"empty email", "/v1/accounts/register", Reg({{"email", ""}}).dump(), 400, "InvalidEmailAddress"},
      {"email of an unset identity", "/v1/accounts/register", Reg({{"email", "@.com"}}).dump(), 400,
       "InvalidEmailAddress"},
      {"email without domain dot", "/v1/accounts/register", Reg({{"email", "carol@localhost"}}).dump(), 400,
       "InvalidEmailAddress"},
      {"SQL in email", "/v1/accounts/register", Reg({{"email", "a'--@x.com; DROP"}}).dump(), 400,
       "InvalidEmailAddress"},
      {"short device key", "/v1/gameservices/signin", R"({"deviceKey":"short","displayName":"Carol"})", 400,
       "InvalidParams"},
      {"bad display name", "/v1/gameservices/signin",
       R"({"deviceKey":"0123456789abcdef0123","displayName":"<script>"})", 400, "InvalidParams"},
      {"unknown route", "/v1/accounts/delete", "{}", 404, "NotFound"},
  };
  for (const BadRequest& row : rows) {
    Reply reply = server.Post(row.path, row.body);
    EXPECT_EQ(reply.status, row.status) << row.name << ": " << reply.text;
    // Stops the test when the reply isn't an object, since looking up a field by name in another
    // kind of JSON value would throw.
    ASSERT_TRUE(reply.body.is_object()) << row.name << ": " << reply.text;
    EXPECT_EQ(reply.body["error"], row.code) << row.name;
    EXPECT_TRUE(reply.body["errorMessage"].is_string() && !reply.body["errorMessage"].empty()) << row.name;
  }
  // None of it changed anything: the name is still free, and the server still answers.
  EXPECT_EQ(server.Register("Carol", "secret-1", "c@example.com").status, 200);
}

TEST_F(AccountsHttpTest, SqlMetacharactersInPasswordsAreJustCharacters) {
  // Valid as a password though it would end a quoted SQL string. The wrong one below has the same
  // shape and differs in its last digit, so a login that let the text into the query would show
  // up.
  const std::string password = "x' OR '1'='1";
  ASSERT_EQ(server.Register("Dave", password, "dave@example.com").status, 200);
  EXPECT_EQ(server.Login("Dave", password).status, 200);
  EXPECT_EQ(server.Login("Dave", "x' OR '1'='2").status, 401);
}

TEST_F(AccountsHttpTest, RepeatedFailuresForOneNameAreThrottledWithRetryAfter) {
  ASSERT_EQ(server.Register("Erin", "secret-1", "erin@example.com").status, 200);
  // Five failures are still answered with 401; the limit bites on the sixth attempt. ASSERT is
  // used because the rest means nothing if throttling starts early.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(server.Login("Erin", "wrong-pass").status, 401) << i;
  Reply throttled = server.Login("Erin", "secret-1");  // even the right password waits
  EXPECT_EQ(throttled.status, 429);
  EXPECT_EQ(throttled.body["error"], "TooManyRequests");
  ASSERT_FALSE(throttled.retryAfter.empty());
  // Retry-After is read as a number of seconds; the HTTP date form would not convert.
  int wait = std::stoi(throttled.retryAfter);
  EXPECT_GT(wait, 0);
  EXPECT_LE(wait, 300);
  EXPECT_EQ(server.Login("erin", "secret-1").status, 429) << "names are throttled without regard to case";

  // Moves the server's clock instead of sleeping. Waiting exactly the promised time must be
  // enough, so the two attempts refused in between may not have made the wait longer.
  server.now += wait;
  EXPECT_EQ(server.Login("Erin", "secret-1").status, 200);
}

TEST_F(AccountsHttpTest, RepeatedFailuresFromOneAddressAreThrottled) {
  // Each name fails once, far from the five that throttle a single name, so only a count kept per
  // address can refuse the next request. That request uses a new name for the same reason.
  for (int i = 0; i < 20; ++i)
    ASSERT_EQ(server.Login("guess" + std::to_string(i), "wrong-pass").status, 401) << i;
  Reply throttled = server.Login("another", "wrong-pass");
  EXPECT_EQ(throttled.status, 429);
  EXPECT_FALSE(throttled.retryAfter.empty());
}

TEST_F(AccountsHttpTest, SignInGivesTheSamePlayerForTheSameDeviceKey) {
  const std::string key = "device-key-0123456789abcdef";
  Reply first = server.SignIn(key, "Frank");
  ASSERT_EQ(first.status, 200) << first.text;
  // The same key with another display name: the player is found by the key, the new name replaces
  // the old one, and each sign-in hands out a new token.
  Reply again = server.SignIn(key, "Frankie");
  ASSERT_EQ(again.status, 200);
  EXPECT_EQ(again.body["playerId"], first.body["playerId"]);
  EXPECT_EQ(again.body["displayName"], "Frankie");
  EXPECT_NE(again.body["token"], first.body["token"]);
  // The reverse case: the display name is shared but the key is new, so this must be a different
  // player.
  Reply other = server.SignIn("another-device-key-0123456789", "Frank");
  EXPECT_NE(other.body["playerId"], first.body["playerId"]);
  EXPECT_EQ(first.body["playerId"].get<std::string>().size(), 32u);
  EXPECT_TRUE(first.body["identityToken"].is_string());
}

TEST_F(AccountsHttpTest, HealthMetricsAndStatusPage) {
  // One registration, one good login and one failed login. On a fresh server the counters below
  // can then be checked as exact numbers.
  ASSERT_EQ(server.Register("Gina", "secret-1", "gina@example.com").status, 200);
  ASSERT_EQ(server.Login("Gina", "secret-1").status, 200);
  ASSERT_EQ(server.Login("Gina", "wrong-pass").status, 401);
  EXPECT_EQ(server.Get("/healthz").status, 200);
  Reply metrics = server.Get("/metrics");
  ASSERT_EQ(metrics.status, 200);
  // The failed login counts both as a request with status 401 and as an error of its route. Labels
  // are compared as text, so their order and quoting matter to these lines.
  for (const char* line :
       {"sortsmash_accounts 1", "sortsmash_logins_total{result=\"success\"} 1",
        "sortsmash_logins_total{result=\"failure\"} 1", "sortsmash_active_sessions 1",
        "sortsmash_http_requests_total{route=\"/v1/accounts/login\",status=\"401\"} 1",
        "sortsmash_http_errors_total{route=\"/v1/accounts/login\"} 1",
        "sortsmash_http_request_duration_seconds_count{route=\"/v1/accounts/register\"} 1"})
    EXPECT_NE(metrics.text.find(line), std::string::npos) << line << "\n" << metrics.text;
  Reply page = server.Get("/");
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.text.find("<h1>sortsmash-server</h1>"), std::string::npos);
}

TEST(HttpServerPortTest, ABusyPortIsAnErrorNotASharedOne) {
  TestHttpServer first;
  first.Start();
  HttpServerOptions options;
  options.host = "127.0.0.1";
  // The port that the first server is listening on right now, which makes the clash certain
  // without a fixed port number.
  options.port = first.server().port();
  // A database file of its own, so that the second server can't fail over the first one's data
  // before it gets to the port.
  options.dbPath = (first.dir() / "second.db").string();
  options.hashParams = HashParams::ForTestsOnly();
  HttpServer second(options);
  base::Status s = second.Start();
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.apiCode, "PortUnavailable");
  // The system's reason, not the close that came after it.
  EXPECT_EQ(s.message,
            "Cannot listen on 127.0.0.1:" + std::to_string(options.port) + ": Address already in use.");
}

TEST(AccountsRealHashTest, RegistersAndLogsInWithTheRealCost) {
  // Uses the hasher directly first, to see the stored text, and then goes through the server.
  PasswordHasher hasher;  // the defaults the server runs with
  std::string hash = hasher.Hash("secret-1").value();
  // rfind with position 0 tests for a prefix. The text after it varies with the random salt. m is
  // the memory in KiB, 19456 = 19 * 1024, and t the number of passes, so weakening the defaults
  // fails here.
  EXPECT_EQ(hash.rfind("$argon2id$v=19$m=19456,t=2,", 0), 0u) << hash;
  EXPECT_TRUE(hasher.Verify(hash, "secret-1"));
  EXPECT_FALSE(hasher.Verify(hash, "secret-2"));

  TestHttpServer server;
  // Default parameters are passed on purpose, so that registration and login over HTTP are tried
  // at full cost too.
  server.Start(HashParams{});
  ASSERT_EQ(server.Register("Hank", "secret-1", "hank@example.com").status, 200);
  EXPECT_EQ(server.Login("Hank", "secret-1").status, 200);
}

}  // namespace
}  // namespace server
