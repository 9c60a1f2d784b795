// A real HTTP server on a free loopback port with a database in a fresh temporary directory, a
// clock the test moves, and the cheap hash setting; plus small request helpers.
#pragma once

#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "server/http/http_server.h"
#include "server/log/server_log.h"

namespace server::testing {

// Runs an HttpServer inside the test process and turns the outcome of each request into a plain
// Reply, whose status stays 0 when no answer came. A test sets the public fields it needs, calls
// Start and then uses the request helpers, which ask the running server for its port. The helpers
// for single endpoints build a JSON body and go through PostJson to Post. Every request uses a new
// client, so no connection is carried over a restart.
struct Reply {
  int status = 0;
  // Null when no answer came, and a discarded value when the answer was not JSON.
  nlohmann::json body;
  std::string text;
  std::string retryAfter;
};

class TestHttpServer {
 public:
  explicit TestHttpServer(std::filesystem::path dir = {}) {
    SetLogQuiet(true);
    if (dir.empty()) {
      // Process id and counter keep the directories of parallel runs and of several servers in one
      // test apart. A directory passed in belongs to the caller and is left in place, so a second
      // object can open the same database.
      dir_ = std::filesystem::temp_directory_path() /
             ("sortsmash-http-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
      std::filesystem::remove_all(dir_);
      std::filesystem::create_directories(dir_);
      owned_ = true;
    } else {
      dir_ = dir;
    }
  }
  ~TestHttpServer() {
    // The server goes first, so that it no longer uses the database when the directory is deleted.
    server_.reset();
    if (owned_) std::filesystem::remove_all(dir_);
  }

  // Starts (or restarts) the server on the same database file.
  void Start(HashParams params = HashParams::ForTestsOnly()) {
    // The old server is destroyed before the new one opens the file, so the two never hold it
    // together.
    server_.reset();
    HttpServerOptions options;
    options.host = "127.0.0.1";
    // Port 0 lets the system choose, so the port can change with each Start.
    options.port = 0;
    options.dbPath = (dir_ / "accounts.db").string();
    options.hashParams = params;
    options.hashThreads = 2;
    options.httpThreads = 8;
    // The server reads the clock through this object, so moving now takes effect without a
    // restart. It is atomic because server threads may read it while the test changes it.
    options.nowSeconds = [this] { return now.load(); };
    options.signInKeyFile = signInKeyFile;
    // Runs after the assignments above, so it can override any of them.
    if (configure) configure(options);
    server_ = std::make_unique<HttpServer>(options);
    base::Status s = server_->Start();
    // A failed assertion leaves only Start, not the test that called it.
    ASSERT_TRUE(s.ok()) << s.message;
  }
  void Stop() { server_.reset(); }

  Reply Post(const std::string& path, const std::string& body, const std::string& token = "") {
    httplib::Client client("127.0.0.1", server_->port());
    httplib::Headers headers;
    // An empty token sends no Authorization header at all.
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    return ToReply(client.Post(path.c_str(), headers, body, "application/json"));
  }
  Reply PostJson(const std::string& path, const nlohmann::json& body, const std::string& token = "") {
    return Post(path, body.dump(), token);
  }
  Reply Get(const std::string& path) {
    httplib::Client client("127.0.0.1", server_->port());
    return ToReply(client.Get(path.c_str()));
  }

  Reply Register(const std::string& user, const std::string& password, const std::string& email) {
    return PostJson(
        "/v1/accounts/register",
        nlohmann::json{
            {"titleId", kDefaultTitleId}, {"username", user}, {"password", password}, {"email", email}});
  }
  Reply Login(const std::string& user, const std::string& password) {
    return PostJson("/v1/accounts/login",
                    nlohmann::json{{"titleId", kDefaultTitleId}, {"username", user}, {"password", password}});
  }
  Reply SignIn(const std::string& deviceKey, const std::string& displayName) {
    return PostJson("/v1/gameservices/signin",
                    nlohmann::json{{"deviceKey", deviceKey}, {"displayName", displayName}});
  }

  Reply LoginWithGameServices(const std::string& identityToken, const std::string& deviceKey) {
    return PostJson("/v1/accounts/login-with-gameservices", nlohmann::json{{"titleId", kDefaultTitleId},
                                                                           {"identityToken", identityToken},
                                                                           {"deviceKey", deviceKey}});
  }

  // Valid only between Start and Stop, as are the request helpers; otherwise the pointer is null.
  HttpServer& server() { return *server_; }
  const std::filesystem::path& dir() const { return dir_; }
  std::atomic<int64_t> now{1'800'000'000};
  std::function<void(HttpServerOptions&)> configure;  // applied to the options before each Start
  std::string signInKeyFile;                          // passed to the server at Start

 private:
  static Reply ToReply(const httplib::Result& result) {
    Reply reply;
    if (!result) return reply;
    reply.status = result->status;
    reply.text = result->body;
    reply.retryAfter = result->get_header_value("Retry-After");
    // The false turns off exceptions, so a test can still look at the status and text of an answer
    // that is not JSON.
    reply.body = nlohmann::json::parse(result->body, nullptr, false);
    return reply;
  }

  static inline std::atomic<int> counter_{0};
  std::filesystem::path dir_;
  bool owned_ = false;
  std::unique_ptr<HttpServer> server_;
};

}  // namespace server::testing
