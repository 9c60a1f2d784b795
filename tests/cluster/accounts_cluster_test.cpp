// Several HTTP processes on one PostgreSQL database and one Redis behave as one service: what one
// writes the others read, a name registered at once on several has one owner, and failed logins
// are counted across them.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/secret_text.h"
#include "server/accounts/account_service.h"
#include "server/accounts/ended_tickets.h"
#include "server/http/http_server.h"
#include "server/log/server_log.h"
#include "test_services.h"

namespace cluster_test {
namespace {

using nlohmann::json;

// Status 0 means that no answer came, so comparing it with an HTTP status fails plainly.
struct Reply {
  int status = 0;
  json body;
  std::string retryAfter;
};

// The "processes" are HttpServer objects inside the test program, each on its own port. They share
// one database, one Redis and one clock, and each test gets a database and a Redis of its own, so
// accounts and failure counts do not carry over.
class AccountsCluster : public ::testing::Test {
 protected:
  void SetUp() override {
    server::SetLogQuiet(true);
    std::string why;
    postgres_ = PostgresServer::Shared(why);
    // A skip in SetUp() also skips the test body, so tests may use both services without checking
    // them.
    if (!postgres_) GTEST_SKIP() << why;
    redis_ = RedisServer::Start(why);
    if (!redis_) GTEST_SKIP() << why;
    database_ = postgres_->CreateDatabase();
  }

  server::HttpServer& StartProcess() {
    server::HttpServerOptions o;
    o.host = "127.0.0.1";
    // Port 0 lets the system pick a free one; Post() and Get() ask the server for it through
    // port().
    o.port = 0;
    o.dbPath = database_;
    o.redisUrl = redis_->url();
    o.hashParams = server::HashParams::ForTestsOnly();
    o.hashThreads = 2;
    o.httpThreads = 8;
    // All servers read the same test clock, so adding to now_ moves them on together without
    // waiting.
    o.nowSeconds = [this] { return now_.load(); };
    servers_.push_back(std::make_unique<server::HttpServer>(o));
    base::Status s = servers_.back()->Start();
    EXPECT_TRUE(s.ok()) << s.message;
    // The reference stays valid when more servers are started, as the vector holds pointers and
    // growing it does not move the servers.
    return *servers_.back();
  }

  static Reply Post(server::HttpServer& to, const std::string& path, const json& body,
                    const std::string& token = "") {
    httplib::Client client("127.0.0.1", to.port());
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    return ToReply(client.Post(path.c_str(), headers, body.dump(), "application/json"));
  }
  static Reply Get(server::HttpServer& from, const std::string& path) {
    httplib::Client client("127.0.0.1", from.port());
    return ToReply(client.Get(path.c_str()));
  }
  static Reply Login(server::HttpServer& at, const std::string& user, const std::string& password) {
    return Post(at, "/v1/accounts/login",
                {{"titleId", server::kDefaultTitleId}, {"username", user}, {"password", password}});
  }
  static Reply Register(server::HttpServer& at, const std::string& user, const std::string& email) {
    return Post(at, "/v1/accounts/register",
                {{"titleId", server::kDefaultTitleId},
                 {"username", user},
                 {"password", "secret-1"},
                 {"email", email}});
  }

  PostgresServer* postgres_ = nullptr;
  // Owned by the test, so one test can kill its Redis without disturbing the others.
  std::unique_ptr<RedisServer> redis_;
  std::string database_;
  // Declared after redis_ and so destroyed before it: the servers go while their Redis is still
  // there.
  std::vector<std::unique_ptr<server::HttpServer>> servers_;
  std::atomic<int64_t> now_{1'800'000'000};

 private:
  static Reply ToReply(const httplib::Result& result) {
    Reply reply;
    if (!result) return reply;
    reply.status = result->status;
    reply.retryAfter = result->get_header_value("Retry-After");
    // With exceptions turned off, a body that is not JSON becomes a discarded value and does not
    // throw.
    reply.body = json::parse(result->body, nullptr, false);
    return reply;
  }
};

TEST_F(AccountsCluster, AccountsTokensAndScoresWrittenThroughOneProcessAreReadThroughAnother) {
  server::HttpServer& a = StartProcess();
  server::HttpServer& b = StartProcess();
  ASSERT_EQ(Register(a, "Alice", "alice@example.com").status, 200);
  // Registered as "Alice" and logged in as "alice": the case of the name does not matter.
  Reply login = Login(b, "alice", "secret-1");
  ASSERT_EQ(login.status, 200) << login.body.dump();
  // rfind() with position 0 looks at the start alone, so this tests the prefix.
  EXPECT_EQ(login.body["sessionTicket"].get<std::string>().rfind("st1.", 0), 0u);

  Reply signIn =
      Post(a, "/v1/gameservices/signin", {{"deviceKey", std::string(32, 'k')}, {"displayName", "Alice"}});
  ASSERT_EQ(signIn.status, 200);
  std::string token = signIn.body["token"];
  Reply posted = Post(b, "/v1/leaderboards/weekly/scores", {{"score", 1234}, {"gameSeconds", 1000}}, token);
  ASSERT_EQ(posted.status, 200) << "a token from A is accepted by B: " << posted.body.dump();
  EXPECT_EQ(posted.body["best"], 1234);
  Reply board = Get(a, "/v1/leaderboards/weekly?limit=5");
  ASSERT_EQ(board.status, 200);
  ASSERT_EQ(board.body["entries"].size(), 1u);
  EXPECT_EQ(board.body["entries"][0]["displayName"], "Alice");
  EXPECT_EQ(board.body["entries"][0]["score"], 1234);
}

TEST_F(AccountsCluster, ANameRegisteredAtOnceOnSeveralProcessesHasOneOwner) {
  server::HttpServer& a = StartProcess();
  server::HttpServer& b = StartProcess();
  std::atomic<int> won{0}, taken{0}, other{0};
  std::vector<std::thread> racers;
  for (int i = 0; i < 8; ++i)
    racers.emplace_back([&, i] {
      // Odd racers go to A and even ones to B, four each. The addresses differ, so the name is all
      // they can clash on.
      Reply r = Register(i % 2 ? a : b, "Racer", "racer" + std::to_string(i) + "@example.com");
      if (r.status == 200)
        ++won;
      else if (r.status == 409 && r.body["error"] == "UsernameNotAvailable")
        ++taken;
      else
        ++other;
    });
  for (auto& t : racers) t.join();
  EXPECT_EQ(won, 1);
  EXPECT_EQ(taken, 7);
  // Also catches requests without an answer, which come back with status 0.
  EXPECT_EQ(other, 0);
}

TEST_F(AccountsCluster, ATicketEndedAtOneProcessIsKnownEndedAtEveryOtherAndAtOnesStartedLater) {
  server::HttpServer& a = StartProcess();
  server::HttpServer& b = StartProcess();
  ASSERT_EQ(Register(a, "Alice", "alice@example.com").status, 200);
  Reply login = Login(a, "alice", "secret-1");
  ASSERT_EQ(login.status, 200);
  // Ended tickets are looked up by digest, so the test computes the same digest from the ticket.
  std::string digest = base::SecretDigest(login.body["sessionTicket"].get<std::string>());
  // A second session of the same account, to show that a logout ends one ticket and not the
  // account's others.
  Reply kept = Login(a, "alice", "secret-1");
  ASSERT_EQ(kept.status, 200);
  ASSERT_EQ(Post(b, "/v1/sessions/logout", json::object(), login.body["sessionTicket"]).status, 200);
  EXPECT_TRUE(b.endedTickets()->Contains(digest, now_)) << "where it was ended, at once";

  // Started after the logout, so it has to learn of the ended ticket from what the servers share.
  server::HttpServer& later = StartProcess();
  auto knownEverywhere = [&] {
    return a.endedTickets()->Contains(digest, now_) && later.endedTickets()->Contains(digest, now_);
  };
  // The other servers may hear of it a little later, so they are asked again for up to five
  // seconds. B, where the logout was made, had to know at once.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!knownEverywhere() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_TRUE(knownEverywhere());
  EXPECT_FALSE(later.endedTickets()->Contains(base::SecretDigest(kept.body["sessionTicket"]), now_))
      << "a password login's other session lives on";
  EXPECT_FALSE(a.endedTickets()->Contains(digest, now_ + server::kSessionSeconds))
      << "forgotten once the ticket would have expired";
}

TEST_F(AccountsCluster, FailedLoginsAreCountedAcrossProcessesAndLocallyWhileRedisIsAway) {
  server::HttpServer& a = StartProcess();
  server::HttpServer& b = StartProcess();
  ASSERT_EQ(Register(a, "Alice", "alice@example.com").status, 200);
  // B gets attempts 0, 2 and 4 and A gets 1 and 3. With 3 and 2 failures neither reaches five
  // alone, so the refusal below needs a shared count.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Login(i % 2 ? a : b, "Alice", "wrong-pass").status, 401);
  Reply refused = Login(b, "alice", "secret-1");
  EXPECT_EQ(refused.status, 429) << "five failures spread over A and B count as five";
  EXPECT_EQ(refused.body["error"], "TooManyRequests");
  // The full 300 seconds, as the test clock has not moved since the failures.
  EXPECT_EQ(refused.retryAfter, "300");
  now_ += 300;
  EXPECT_EQ(Login(a, "Alice", "secret-1").status, 200) << "the window has passed";

  // Without Redis each process counts what it sees; logins never fail because Redis is away.
  redis_->Kill();
  // All five go to A this time, so that B has seen none of them.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Login(a, "Alice", "wrong-pass").status, 401);
  EXPECT_EQ(Login(a, "Alice", "secret-1").status, 429);
  // B lets the login in, since A's count no longer reaches it.
  EXPECT_EQ(Login(b, "Alice", "secret-1").status, 200);
}

TEST_F(AccountsCluster, WrongPasswordsArrivingTogetherOnSeveralProcessesCheckAtMostTheLimit) {
  server::HttpServer& a = StartProcess();
  server::HttpServer& b = StartProcess();
  ASSERT_EQ(Register(a, "Alice", "alice@example.com").status, 200);
  std::atomic<int> wrong{0}, refused{0}, other{0};
  std::vector<std::thread> guessers;
  // Sixteen guesses against a limit of five: 5 are checked and 16 - 5 = 11 are refused, however
  // they interleave.
  for (int i = 0; i < 16; ++i)
    guessers.emplace_back([&, i] {
      Reply r = Login(i % 2 ? a : b, "Alice", "guess-" + std::to_string(i));
      if (r.status == 401)
        ++wrong;
      else if (r.status == 429 && r.body["error"] == "TooManyRequests")
        ++refused;
      else
        ++other;
    });
  for (auto& t : guessers) t.join();
  EXPECT_EQ(wrong, 5) << "each login is counted in Redis before its password is checked";
  EXPECT_EQ(refused, 11);
  EXPECT_EQ(other, 0);
  // Reads a server's own count of password checks from /metrics, or -1 when there is no answer or
  // no such series.
  auto checks = [](server::HttpServer& at) {
    httplib::Client client("127.0.0.1", at.port());
    auto res = client.Get("/metrics");
    const std::string series = "\nsortsmash_password_checks_total ";
    size_t pos = res ? res->body.find(series) : std::string::npos;
    return pos == std::string::npos ? -1 : std::stoi(res->body.substr(pos + series.size()));
  };
  // The sum shows that the refused logins never got as far as a password check on either server.
  EXPECT_EQ(checks(a) + checks(b), 5);
  EXPECT_EQ(Login(b, "Alice", "secret-1").status, 429) << "the right password is refused too";
}

}  // namespace
}  // namespace cluster_test
