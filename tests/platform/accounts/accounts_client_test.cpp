/*
 * Sends account requests over loopback HTTP and checks what reaches the callbacks. A request only
 * starts the work: its answer comes while the engine runs frames, so the tests that send one pump
 * frames until a flag set by a callback turns true. The fixture pairs a client with a real test
 * server, and the transport test puts bare sockets in that server's place. The remaining tests
 * cover how an account server is chosen or started in process, and a sign-in carried through on
 * top of it.
 */
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include <gtest/gtest.h>

#include "apps/sortsmash/embedded_account_server.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "platform/accounts/account_service_http.h"
#include "platform/accounts/account_services_setup.h"
#include "platform/accounts/embedded_server.h"
#include "platform/gameservices/game_services.h"
#include "platform/pump.h"
#include "platform/securestore/secure_store_memory.h"
#include "server/http/http_server.h"
#include "server/test_http_server.h"

namespace platform {
namespace {

using platform::testing::PumpUntil;

// What one request came to. The callbacks hold a reference to it, so it must outlive the pumping
// that waits for done. On success value carries the session ticket or user name; on failure error
// and message are filled instead.
struct Outcome {
  bool done = false;
  bool success = false;
  std::string error, message, value;
  std::thread::id thread;
};

class AccountsClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The client is built from the base URL of the server just started, so the start comes first.
    server.Start();
    client = std::make_unique<HttpAccountService>(server.server().baseUrl());
    client->SetTitleId("SORTSMASH");
  }
  // Returns before any answer; callers pump until out.done. Either callback assigns the whole
  // struct, so nothing of an earlier outcome is left behind.
  void Login(const std::string& user, const std::string& password, Outcome& out) {
    client->LoginWithUsername(
        {user, password},
        [&out](const LoginResult& r) {
          out = {true, true, "", "", r.sessionTicket, std::this_thread::get_id()};
        },
        [&out](const AccountError& e) {
          out = {true, false, e.error, e.errorMessage, "", std::this_thread::get_id()};
        });
  }
  // Members are destroyed in reverse order: the client goes first, then the server, and the engine
  // last.
  engine::Engine e;
  server::testing::TestHttpServer server;
  std::unique_ptr<HttpAccountService> client;
};

TEST_F(AccountsClientTest, AnswersArriveOnTheMainThreadDuringAFrame) {
  Outcome reg;
  client->RegisterUser(
      {"Alice", "secret-1", "alice@example.com"},
      [&](const RegisterUserResult& r) {
        reg = {true, true, "", "", r.username, std::this_thread::get_id()};
      },
      [&](const AccountError& err) { reg = {true, false, err.error, err.errorMessage, "", {}}; });
  EXPECT_FALSE(reg.done) << "a request returns at once";
  ASSERT_TRUE(PumpUntil(e, [&] { return reg.done; }));
  EXPECT_TRUE(reg.success) << reg.message;
  EXPECT_EQ(reg.value, "Alice");
  EXPECT_EQ(reg.thread, std::this_thread::get_id());

  Outcome ok, bad;
  // Both logins are in flight together, so the wait below needs both flags and does not depend on
  // which answer comes first.
  Login("Alice", "secret-1", ok);
  Login("Alice", "secret-2", bad);
  ASSERT_TRUE(PumpUntil(e, [&] { return ok.done && bad.done; }));
  EXPECT_TRUE(ok.success);
  EXPECT_FALSE(ok.value.empty());
  EXPECT_FALSE(bad.success);
  EXPECT_EQ(bad.error, "InvalidUsernameOrPassword");
  EXPECT_FALSE(bad.message.empty());
}

TEST_F(AccountsClientTest, ATitleTheServerDoesNotServeIsAFailure) {
  // Replaces the title set in SetUp. This test registers no Alice, yet the expected error is about
  // the title and not about the user name or password.
  client->SetTitleId("another-title");
  Outcome out;
  Login("Alice", "secret-1", out);
  ASSERT_TRUE(PumpUntil(e, [&] { return out.done; }));
  EXPECT_FALSE(out.success);
  EXPECT_EQ(out.error, "InvalidTitleId");
}

TEST(AccountsClientTransportTest, RefusedAndSilentServersAreFailuresWithAMessage) {
  engine::Engine e;
  // A port bound and not listening: connections to it are refused, and it stays ours for the test
  // (a port let go could be taken meanwhile by another test's server, which would answer).
  int closed = ::socket(AF_INET, SOCK_STREAM, 0);
  // Zero-initialised, so sin_port stays 0 and bind lets the system pick a free port; getsockname
  // then writes the chosen one back into this struct.
  sockaddr_in closedAddr{};
  closedAddr.sin_family = AF_INET;
  closedAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(closed, reinterpret_cast<sockaddr*>(&closedAddr), sizeof closedAddr), 0);
  socklen_t closedLen = sizeof closedAddr;
  ::getsockname(closed, reinterpret_cast<sockaddr*>(&closedAddr), &closedLen);
  // The port is stored in network byte order and must be turned round before it is printed into a
  // URL.
  const int closedPort = ntohs(closedAddr.sin_port);
  // A socket that accepts connections and never answers.
  int silent = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // Nothing ever calls accept. The system completes connections from the backlog by itself, so the
  // client does connect and its wait can end only by its own timeout.
  ASSERT_EQ(::listen(silent, 8), 0);
  socklen_t len = sizeof addr;
  ::getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &len);

  // Both cases give the same error code, so only the message tells a refusal from a silence;
  // expected is a part of that message.
  struct Case {
    std::string url;
    std::string expected;
  };
  for (const Case& c :
       {Case{"http://127.0.0.1:" + std::to_string(closedPort), "connection was refused"},
        Case{"http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)), "no answer within 300 ms"}}) {
    // The 300 here is the number quoted in the second case's expected text; the two must change
    // together.
    HttpAccountService client(c.url, /*timeoutMs=*/300);
    client.SetTitleId("SORTSMASH");
    Outcome out;
    client.LoginWithUsername(
        {"Alice", "secret-1"}, [&](const LoginResult&) { out = {true, true, "", "", "", {}}; },
        [&](const AccountError& err) { out = {true, false, err.error, err.errorMessage, "", {}}; });
    ASSERT_TRUE(PumpUntil(e, [&] { return out.done; })) << c.url;
    EXPECT_FALSE(out.success) << c.url;
    EXPECT_EQ(out.error, "ConnectionFailed") << c.url;
    EXPECT_NE(out.message.find(c.expected), std::string::npos) << out.message;
  }
  ::close(silent);
  ::close(closed);
}

TEST(EmbeddedServerTest, StartsOnLoopbackWithTheDatabaseInTheDataDirectory) {
  engine::LogCapture log;
  engine::Engine e;
  // The process id keeps test programs running at the same time out of each other's directory, and
  // the removal below clears what an earlier run with the same id left.
  auto dir = std::filesystem::temp_directory_path() / ("sortsmash-embedded-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  {
    // The endpoint and the client live in this inner block, so both are gone before the directory
    // holding the database is removed.
    AccountServerEndpoint endpoint =
        ResolveAccountServer("", dir / "profile", "SORTSMASH", app::StartEmbeddedAccountServer);
    ASSERT_TRUE(endpoint.error.empty()) << endpoint.error;
    ASSERT_TRUE(endpoint.embedded);
    // A search backwards from position 0 can match only at the start, so this is a prefix test;
    // the port after the colon is left open.
    EXPECT_EQ(endpoint.baseUrl.rfind("http://127.0.0.1:", 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(dir / "profile" / kEmbeddedDatabaseName));

    HttpAccountService client(endpoint.baseUrl);
    client.SetTitleId("SORTSMASH");
    bool registered = false, done = false;
    client.RegisterUser(
        {"Local", "secret-1", "local@example.com"},
        [&](const RegisterUserResult&) { registered = done = true; },
        [&](const AccountError&) { done = true; });
    ASSERT_TRUE(platform::testing::PumpUntil(e, [&] { return done; }));
    EXPECT_TRUE(registered);
  }
  // The same start function is offered again, but the configured address wins and no embedded
  // server comes with it. Nothing connects to that address here.
  AccountServerEndpoint configured =
      ResolveAccountServer("http://example.invalid:1", dir, "SORTSMASH", app::StartEmbeddedAccountServer);
  EXPECT_EQ(configured.baseUrl, "http://example.invalid:1");
  EXPECT_FALSE(configured.embedded);
  std::filesystem::remove_all(dir);
}

// The platform starts no server of its own: a configured one is used without asking the app's start,
// and with neither there is a plain error and nothing to connect to.
TEST(EmbeddedServerTest, TheAppsStartIsAskedOnlyWhenNoServerIsConfigured) {
  int starts = 0;
  // Counts its calls and returns a fixed address without starting anything, so the cases need no
  // real server.
  EmbeddedServerStart counting = [&](const std::filesystem::path&, const std::string&) {
    ++starts;
    return AccountServerEndpoint{"http://127.0.0.1:1", nullptr, ""};
  };
  struct Case {
    std::string url;
    bool withStart;
    std::string baseUrl;
    int starts;
    bool error;
  };
  const Case cases[] = {
      {"http://example.invalid:1", true, "http://example.invalid:1", 0, false},
      {"http://example.invalid:1", false, "http://example.invalid:1", 0, false},
      {"", true, "http://127.0.0.1:1", 1, false},
      {"", false, "", 0, true},
  };
  for (const Case& c : cases) {
    // The counter is shared by all rows through the lambda's reference and has to start from zero
    // for each.
    starts = 0;
    AccountServerEndpoint endpoint =
        ResolveAccountServer(c.url, "unused", "SORTSMASH", c.withStart ? counting : EmbeddedServerStart{});
    // The first two rows have the same URL, so the failure text prints withStart as well to tell
    // them apart.
    EXPECT_EQ(endpoint.baseUrl, c.baseUrl) << c.url << " " << c.withStart;
    EXPECT_EQ(starts, c.starts) << c.url << " " << c.withStart;
    EXPECT_EQ(!endpoint.error.empty(), c.error) << c.url << " " << c.withStart;
  }
}

TEST(EmbeddedServerTest, SetUpWithNoServerConfiguredGivesWorkingSignInAndAccounts) {
  engine::LogCapture log;
  engine::Engine e;
  auto dir = std::filesystem::temp_directory_path() / ("sortsmash-setup-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  // Installed before the set-up runs. The store and the two services are process-wide, so the test
  // takes them all out again at its end.
  SetSecureStore(std::make_shared<MemorySecureStore>());
  {
    AccountServerEndpoint endpoint = SetUpAccountServices(
        {"", dir, kDefaultTitleId, "default", 5000, "", app::StartEmbeddedAccountServer});
    ASSERT_TRUE(endpoint.error.empty()) << endpoint.error;
    auto gs = GetGameServices();
    ASSERT_TRUE(gs && GetAccountService());
    bool signedIn = false, done = false;
    gs->SignIn([&](bool ok) { signedIn = ok, done = true; });
    ASSERT_TRUE(PumpUntil(e, [&] { return done; }));
    ASSERT_TRUE(signedIn);
    CurrentPlayerInfo info = gs->CurrentPlayer();
    ASSERT_FALSE(info.identityToken.empty());
    std::string username;
    // The flag is used a second time; left true, it would end the next wait before the login had
    // answered.
    done = false;
    // The identity token from the game-services sign-in is what the account login is given, and
    // the resulting user name must equal the player's display name.
    GetAccountService()->LoginWithGameServices(
        {info.identityToken, std::string(64, 'd')},
        [&](const GameServicesLoginResult& r) { username = r.username, done = true; },
        [&](const AccountError&) { done = true; });
    ASSERT_TRUE(PumpUntil(e, [&] { return done; }));
    EXPECT_EQ(username, info.player.displayName);
    // Both services are uninstalled while the endpoint still exists, as it ends with this block.
    SetGameServices(nullptr);
    SetAccountService(nullptr);
  }
  SetSecureStore(nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace platform
