// The service without its socket: what a connection answers to a request it could not read, how an
// answer is written, and a server that is open but not listening answering requests handed to it.
#include <boost/asio/error.hpp>
#include <boost/beast/http/error.hpp>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "server/http/http_server.h"
#include "server/http/http_wire.h"
#include "server/log/server_log.h"

namespace server {
namespace {

namespace http = boost::beast::http;

// Calls the HTTP layer's functions directly, so no socket is opened. Read errors become either a
// refusal with a status and a JSON error or no answer, an answer is turned into its wire form for
// three kinds of request, and a server that was opened but not started takes requests through
// Handle. The tests share no state: each builds its own limits, answers or server, and the
// database is in memory.
TEST(HttpWireTest, UnreadRequestsGetTheDocumentedRefusalOrJustAClose) {
  struct Row {
    boost::beast::error_code ec;
    std::optional<int> status;  // nullopt: the connection closes without an answer
    // Compared only in rows that have a status; the loop moves on before reading it when no answer
    // is due.
    const char* apiCode;
  };
  const std::vector<Row> rows = {
      {http::error::header_limit, 431, "RequestHeaderTooLarge"},
      {http::error::buffer_overflow, 431, "RequestHeaderTooLarge"},
      {http::error::body_limit, 413, "InvalidParams"},
      {http::error::bad_method, 400, "InvalidParams"},
      {http::error::bad_chunk, 400, "InvalidParams"},
      {http::error::end_of_stream, std::nullopt, ""},
      {http::error::partial_message, std::nullopt, ""},
      {boost::asio::error::connection_reset, std::nullopt, ""},
  };
  HttpLimits limits;
  for (const Row& row : rows) {
    // Fresh counters for each row let the sum below be exactly 1 instead of growing with every
    // refusal.
    ConnectionStats stats;
    std::optional<HttpResponse> answer = AnswerToUnreadRequest(row.ec, limits, stats);
    // Past this check both optionals are set or both are empty, so *row.status below is reached
    // only when it holds a value.
    ASSERT_EQ(answer.has_value(), row.status.has_value()) << row.ec.message();
    if (!answer) continue;
    EXPECT_EQ(answer->status, *row.status) << row.ec.message();
    EXPECT_EQ(answer->contentType, "application/json");
    EXPECT_EQ(nlohmann::json::parse(answer->body).at("error"), row.apiCode) << row.ec.message();
    EXPECT_EQ(stats.headerTooLarge + stats.bodyTooLarge + stats.malformed, 1u) << row.ec.message();
  }
}

TEST(HttpWireTest, HeadAnswersCarryTheGetLengthWithoutTheBody) {
  HttpResponse answer;
  answer.body = "ok\n";
  answer.SetHeader("Cache-Control", "no-store");
  // Version 11 is HTTP/1.1; the two flags are keep-alive and whether the request was a HEAD.
  WireResponse get = ToWire(answer, 11, true, false);
  WireResponse head = ToWire(answer, 11, true, true);
  WireResponse old = ToWire(answer, 10, false, false);
  EXPECT_EQ(get.body(), "ok\n");
  EXPECT_EQ(head.body(), "");
  // Three bytes, "ok" and the newline: the length still describes the body that was left out.
  EXPECT_EQ(head[http::field::content_length], "3");
  EXPECT_EQ(head[http::field::cache_control], "no-store");
  EXPECT_EQ(old.version(), 10);
  EXPECT_FALSE(old.keep_alive());
}

TEST(HttpWireTest, AnOpenServerAnswersHandedRequestsWithoutListening) {
  SetLogQuiet(true);
  HttpServerOptions options;
  options.dbPath = ":memory:";
  options.hashParams = HashParams::ForTestsOnly();
  options.hashThreads = 1;
  HttpServer service(options);
  ASSERT_TRUE(service.Open().ok());
  EXPECT_FALSE(service.running());
  EXPECT_EQ(service.port(), 0);

  auto ask = [&service](const std::string& method, const std::string& target) {
    HttpRequest request;
    request.method = method;
    request.target = target;
    std::vector<HttpResponse> answers;
    // The callback writes to a local vector, so only routes that answer before Handle returns may
    // be asked here; a later answer would reach a vector that is gone.
    service.Handle(request, [&answers](HttpResponse response) { answers.push_back(std::move(response)); });
    EXPECT_EQ(answers.size(), 1u) << target;  // these routes answer before they return
    // ASSERT cannot be used in a lambda that returns a value, so a missing answer yields a default
    // response and the test goes on.
    return answers.empty() ? HttpResponse{} : answers.front();
  };
  EXPECT_EQ(ask("GET", "/healthz").body, "ok\n");
  EXPECT_EQ(ask("HEAD", "/healthz").status, 200);
  HttpResponse missing = ask("GET", "/nowhere");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(nlohmann::json::parse(missing.body).at("error"), "NotFound");
  EXPECT_EQ(ask("GET", "*").status, 400);
  service.Stop();
}

}  // namespace
}  // namespace server
