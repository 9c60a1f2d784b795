// The HTTP transport on its own terms: how a target is split into routes, what each deadline and
// limit does to the connection that meets it, and the HTTP/1.1 manners clients rely on (keep-alive,
// pipelining, HEAD, 100-continue, HTTP/1.0 closing).
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "server/http/http_metrics.h"
#include "server/http/http_request.h"
#include "server/http/http_router.h"
#include "server/http/raw_connection.h"
#include "server/http/service_probes.h"
#include "server/test_http_server.h"

namespace server {
namespace {

using testing::MetricValue;
using testing::RawConnection;
using testing::StatusOf;
using testing::TestHttpServer;

// Tests the transport from the inside out: ParseTarget and HttpRouter are called directly, then
// running servers are driven through RawConnection, which sends exact bytes and so can break off
// or malform a request. The fixture starts its server before the test body runs; tests that need
// other limits make their own and set configure before Start. Server threads work alongside the
// test, so several checks poll for a state instead of reading it once.
TEST(HttpTargetTest, TargetsSplitIntoDecodedSegmentsAndQuery) {
  struct Row {
    const char* target;
    bool ok;
    std::vector<std::string> segments;
    std::map<std::string, std::string> query;
  };
  // The sixth row shows the query rules together: of limit=1 and limit=2 the first value stays,
  // the empty piece between the two ampersands is dropped, and flag without an equals sign gets an
  // empty value. A trailing slash yields an empty last segment, while "/" alone yields none.
  const std::vector<Row> rows = {
      {"/", true, {}, {}},
      {"/healthz", true, {"healthz"}, {}},
      {"/v1/leaderboards/a%20b?limit=5&x=1+2",
       true,
       {"v1", "leaderboards", "a b"},
       {{"limit", "5"}, {"x", "1 2"}}},
      {"/a%2Fb", true, {"a/b"}, {}},  // an escaped slash stays inside its segment
      {"/a/", true, {"a", ""}, {}},
      {"/a?limit=1&limit=2&&flag", true, {"a"}, {{"limit", "1"}, {"flag", ""}}},
      {"*", false, {}, {}},
      {"http://example.com/a", false, {}, {}},
      {"/bad%zz", false, {}, {}},
      {"/a?x=%4", false, {}, {}},
  };
  for (const Row& row : rows) {
    std::string path;
    std::vector<std::string> segments;
    std::map<std::string, std::string> query;
    ASSERT_EQ(ParseTarget(row.target, path, segments, query), row.ok) << row.target;
    // A refused target promises nothing about the outputs, so they are not compared.
    if (!row.ok) continue;
    EXPECT_EQ(segments, row.segments) << row.target;
    EXPECT_EQ(query, row.query) << row.target;
  }
}

TEST(HttpRouterTest, AParameterMatchesOneNonEmptySegment) {
  HttpRouter router;
  // The handlers do nothing, because only the lookup is tested: Find returns null or the route,
  // and puts the text matched by the placeholder into params.
  router.Add("GET", "/v1/leaderboards/{leaderboardId}", [](const HttpRequest&, HttpRespond) {});
  router.Add("POST", "/v1/leaderboards/{leaderboardId}/scores", [](const HttpRequest&, HttpRespond) {});
  std::vector<std::string> params;
  EXPECT_NE(router.Find("GET", {"v1", "leaderboards", "weekly"}, params), nullptr);
  EXPECT_EQ(params, std::vector<std::string>{"weekly"});
  EXPECT_NE(router.Find("POST", {"v1", "leaderboards", "w", "scores"}, params), nullptr);
  // This is how "/v1/leaderboards/" is split, so a trailing slash does not reach the handler with
  // an empty id.
  EXPECT_EQ(router.Find("GET", {"v1", "leaderboards", ""}, params), nullptr);
  EXPECT_EQ(router.Find("POST", {"v1", "leaderboards", "weekly"}, params), nullptr) << "the method counts";
  EXPECT_EQ(router.Find("GET", {"v1", "leaderboards", "w", "x"}, params), nullptr);
}

// `extra` goes in unchanged between two header lines, so it must consist of whole lines that each
// end in \r\n.
std::string Post(const std::string& path, const std::string& body, const std::string& extra = "") {
  return "POST " + path + " HTTP/1.1\r\nHost: test\r\nContent-Type: application/json\r\n" + extra +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Host is the first field, so the loop adds count - 1 more: WithFields(64) sends Host and
// X-Field-1 to X-Field-63. The count must be at least 1.
std::string WithFields(int count) {
  std::string request = "GET /healthz HTTP/1.1\r\nHost: test\r\n";
  for (int i = 1; i < count; ++i) request += "X-Field-" + std::to_string(i) + ": v\r\n";
  return request + "\r\n";
}

class HttpTransportTest : public ::testing::Test {
 protected:
  void SetUp() override { server.Start(); }
  int port() { return server.server().port(); }
  TestHttpServer server;
};

TEST(HttpDeadlineTest, EachDeadlineClosesTheConnectionThatMissesIt) {
  using std::chrono::milliseconds;
  // Only the deadline under test is short, so that a busy machine cannot trip another one first.
  auto only = [](milliseconds HttpLimits::*deadline, milliseconds value) {
    // Captures by copy, because the returned function runs after `only` has ended and its
    // parameters are gone.
    return [=](HttpServerOptions& o) {
      // The order matters: all three deadlines get 30 seconds first, then the member pointer
      // overwrites the one under test.
      o.limits.idleTimeout = o.limits.headerTimeout = o.limits.bodyTimeout = std::chrono::seconds(30);
      o.limits.*deadline = value;
    };
  };
  struct Row {
    const char* name;
    std::function<void(HttpServerOptions&)> configure;
    std::string send;
    bool answeredFirst;
    const char* phase;
  };
  // The second row shows that the idle deadline also covers the wait for a first byte, so the
  // first row's 500 ms must leave time for its request to arrive. In the last row the header takes
  // 101 bytes, so cutting at 150 sends 49 of the 100 body bytes promised and leaves the server
  // waiting for the rest.
  const std::vector<Row> rows = {
      {"idle after an answer", only(&HttpLimits::idleTimeout, milliseconds(500)),
       "GET /healthz HTTP/1.1\r\nHost: test\r\n\r\n", true, "idle"},
      {"never sends", only(&HttpLimits::idleTimeout, milliseconds(200)), "", false, "idle"},
      {"a header that never ends", only(&HttpLimits::headerTimeout, milliseconds(200)),
       "GET /healthz HTTP/1.1\r\nHost: test\r\nX-Slow: a\r\n", false, "header"},
      {"a body that never ends", only(&HttpLimits::bodyTimeout, milliseconds(200)),
       Post("/v1/accounts/login", std::string(100, ' ')).substr(0, 150), false, "body"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestHttpServer server;
    server.configure = row.configure;
    server.Start();
    RawConnection c(server.server().port());
    ASSERT_TRUE(c.Send(row.send));
    if (row.answeredFirst) {
      EXPECT_EQ(StatusOf(c.ReadAnswer()), 200);
    }
    // Ten seconds is well below the 30 given to the other deadlines, so a close in this time does
    // not come from one of them.
    EXPECT_TRUE(c.ClosedWithin(10000));
    EXPECT_EQ(c.ReadAnswer(0), "") << "a deadline closes without an answer";
    // The connection's thread counts the timeout as it closes: on a busy machine the count may come
    // a moment after the client sees the close.
    const std::string family = std::string("sortsmash_http_timeouts_total{phase=\"") + row.phase + "\"}";
    std::string metrics = server.Get("/metrics").text;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
         MetricValue(metrics, family) != 1 && std::chrono::steady_clock::now() < until;)
      metrics = server.Get("/metrics").text;
    EXPECT_EQ(MetricValue(metrics, family), 1) << metrics;
  }
}

TEST_F(HttpTransportTest, HeaderAndBodyLimitsAnswerWithTheirCodes) {
  std::string chunked =
      "POST /v1/accounts/login HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: chunked\r\n\r\n";
  // Chunk sizes are hexadecimal: 1000 is 4096 bytes. Four chunks would make exactly 16 KiB, so the
  // fifth takes the body to 20480 bytes and over the limit, with no Content-Length to give it away
  // beforehand.
  for (int i = 0; i < 5; ++i) chunked += "1000\r\n" + std::string(4096, 'a') + "\r\n";
  chunked += "0\r\n\r\n";
  struct Row {
    const char* name;
    std::string request;
    int status;
    const char* code;
  };
  // The field counts sit on either side of the limit. The declared body is one byte over 16384 and
  // only its first byte is sent, so the 413 has to come from the length alone. A null code means
  // that only the status is checked.
  const std::vector<Row> rows = {
      {"64 header fields", WithFields(64), 200, nullptr},
      {"65 header fields", WithFields(65), 431, "RequestHeaderTooLarge"},
      {"a header over 8 KiB",
       "GET /healthz HTTP/1.1\r\nHost: test\r\nX-Big: " + std::string(9000, 'a') + "\r\n\r\n", 431,
       "RequestHeaderTooLarge"},
      {"a body declared over 16 KiB",
       "POST /v1/accounts/login HTTP/1.1\r\nHost: test\r\nContent-Length: 16385\r\n\r\n{", 413,
       "InvalidParams"},
      {"a chunked body over 16 KiB", chunked, 413, "InvalidParams"},
      {"a request line that is not HTTP", "HELLO THERE\r\n\r\n", 400, "InvalidParams"},
      {"a target that is not a path", "GET * HTTP/1.1\r\nHost: test\r\n\r\n", 400, "InvalidParams"},
      {"a bad escape in the target", "GET /v1/leaderboards/%zz HTTP/1.1\r\nHost: test\r\n\r\n", 400,
       "InvalidParams"},
      {"a method no route has", "DELETE /healthz HTTP/1.1\r\nHost: test\r\n\r\n", 404, "NotFound"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets its own connection, since a refusal may close the one it was sent on.
    RawConnection c(port());
    // The result is not checked: the server may refuse and close before it has taken the whole
    // request.
    c.Send(row.request);
    std::string answer = c.ReadAnswer();
    EXPECT_EQ(StatusOf(answer), row.status) << answer;
    if (row.code) {
      EXPECT_NE(answer.find(std::string("\"error\":\"") + row.code + "\""), std::string::npos) << answer;
    }
  }
  // The refusals above must leave the server able to answer others.
  EXPECT_EQ(server.Get("/healthz").status, 200);
}

TEST_F(HttpTransportTest, KeepAlivePipeliningHeadContinueAndHttp10) {
  RawConnection c(port());
  // Two requests in one write, then a HEAD: three answers in order on the one connection.
  c.Send("GET /healthz HTTP/1.1\r\nHost: test\r\n\r\nGET /v1/leaderboards/w HTTP/1.1\r\nHost: test\r\n\r\n");
  // The declarators are initialised from left to right, so `first` is sure to hold the answer that
  // arrived first.
  std::string first = c.ReadAnswer(), second = c.ReadAnswer();
  EXPECT_EQ(StatusOf(first), 200);
  EXPECT_NE(first.find("\r\n\r\nok\n"), std::string::npos) << first;
  EXPECT_NE(second.find("{\"entries\":[]}"), std::string::npos) << second;
  c.Send("HEAD /healthz HTTP/1.1\r\nHost: test\r\n\r\nGET /healthz HTTP/1.1\r\nHost: test\r\n\r\n");
  // Content-Length gives the 3 bytes of "ok\n" that a GET would return, but none follow a HEAD.
  // The flag keeps ReadAnswer from taking the start of the next answer for that body.
  std::string head = c.ReadAnswer(10000, /*toHead=*/true);
  EXPECT_NE(head.find("Content-Length: 3\r\n"), std::string::npos) << head;
  EXPECT_EQ(head.substr(head.size() - 4), "\r\n\r\n") << "no body after a HEAD";
  EXPECT_EQ(StatusOf(c.ReadAnswer()), 200) << "the next answer follows the HEAD directly";
  EXPECT_TRUE(c.HeldQuietly());

  RawConnection continued(port());
  std::string body =
      R"({"titleId":"SORTSMASH","username":"Cont","password":"secret-1","email":"c@example.com"})";
  std::string request = Post("/v1/accounts/register", body, "Expect: 100-continue\r\n");
  // Sends the header alone, up to where the body begins. The body waits for the interim answer, as
  // a server that never sent one would otherwise go unnoticed.
  continued.Send(request.substr(0, request.size() - body.size()));
  EXPECT_EQ(continued.ReadAnswer().rfind("HTTP/1.1 100 Continue\r\n", 0), 0u);
  continued.Send(body);
  EXPECT_EQ(StatusOf(continued.ReadAnswer()), 200);

  RawConnection old(port());
  // HTTP/1.0 does not require a Host field, so this request is complete without one.
  old.Send("GET /healthz HTTP/1.0\r\n\r\n");
  std::string answer = old.ReadAnswer();
  EXPECT_EQ(answer.rfind("HTTP/1.0 200", 0), 0u) << answer;
  EXPECT_TRUE(old.ClosedWithin(10000)) << "HTTP/1.0 without keep-alive closes after its answer";
}

TEST(HttpConnectionCapTest, ConnectionsBeyondTheTotalAreClosedAsTheyArrive) {
  TestHttpServer server;
  server.configure = [](HttpServerOptions& o) { o.limits.maxConnections = 3; };
  server.Start();
  std::vector<RawConnection> held;
  for (int i = 0; i < 3; ++i) held.emplace_back(server.server().port());
  // A connect can succeed in the kernel before the server has taken the connection, so an answer
  // on each is what proves that the three places are filled. For the same reason the fourth is
  // expected to be closed, not to fail to connect.
  for (auto& c : held) c.Send("GET /healthz HTTP/1.1\r\nHost: test\r\n\r\n");
  for (auto& c : held) EXPECT_EQ(StatusOf(c.ReadAnswer()), 200);  // all three are in
  RawConnection fourth(server.server().port());
  EXPECT_TRUE(fourth.ClosedWithin(10000));
  EXPECT_EQ(server.server().metrics().connections.refusedLimit.load(), 1u);
  held.clear();
  // The server learns of the closed connections a little later, and until then this request's own
  // connection may be refused as well.
  EXPECT_TRUE(testing::Eventually([&] { return server.Get("/healthz").status == 200; }))
      << "room again once they leave";
}

TEST(HttpStopTest, AStopTakesNoNewConnectionsAndAnswersTheRequestsAlreadyRead) {
  TestHttpServer server;
  server.Start();
  ASSERT_EQ(server.Register("Stopper", "secret-1", "stopper@example.com").status, 200);
  int port = server.server().port();
  // Must exist before the login is sent: with the workers held, the login stays unfinished for as
  // long as the test needs.
  testing::HashGate gate(server.server().hashWorkers());
  RawConnection login(port);
  std::string body = R"({"titleId":"SORTSMASH","username":"Stopper","password":"secret-1"})";
  login.Send(Post("/v1/accounts/login", body));
  // A queued hash proves that the server has read the request, which is what entitles it to an
  // answer during the stop.
  ASSERT_TRUE(testing::Eventually([&] { return server.server().hashWorkers().queued() == 1; }));
  // Stop runs on its own thread because it may wait for the login, which can't finish until the
  // gate is opened further down; called here, it could block forever.
  std::thread stopping([&] { server.server().Stop(); });
  // Waiting for refused connects before the gate opens makes sure that the stop is under way when
  // the login completes.
  EXPECT_TRUE(testing::Eventually([&] { return !RawConnection(port).ok(); })) << "no new connections";
  gate.Open();  // the login waiting for a hash worker finishes, and is answered
  std::string answer = login.ReadAnswer();
  stopping.join();
  EXPECT_EQ(StatusOf(answer), 200) << answer;
  // The request did not ask for a close; the stopping server announces it so that the client sends
  // nothing more on this connection.
  EXPECT_NE(answer.find("Connection: close\r\n"), std::string::npos) << answer;
}

}  // namespace
}  // namespace server
