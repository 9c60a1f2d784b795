// libFuzzer target: the bytes are what one client sends on one connection to the HTTP service.
// They are read the way the service's connections read them (the same parser, limits and read
// buffer bound, from a stream that hands them out a few at a time), every request read is answered
// by a server opened for this input alone (SQLite in memory, the cheapest password hash, one hash
// worker, a fixed clock), and every answer is written the way the connection writes it and read
// back. At start, requests past each limit are checked for their documented refusal. Aborts when a request
// gets no answer or two, when an answer's status is not one the API gives, when an error or an API answer is
// not a JSON object, when a request past a limit was handed to the routes, or when the written answer does
// not read back as the same answer.
//
// The input's first byte sets how many bytes each read of the stream returns (1 to 256), so that
// headers and bodies arrive split anywhere; the rest is the client's bytes. In a request read,
// "@token@", "@ticket@" and "@identity@" are replaced by the last score token, session ticket and
// identity token the server answered with, so that an input can sign in and then post a score.
#include <boost/asio/buffer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "server/http/http_limits.h"
#include "server/http/http_metrics.h"
#include "server/http/http_server.h"
#include "server/http/http_wire.h"
#include "server/http/request_parser.h"
#include "server/log/server_log.h"

namespace {

namespace http = boost::beast::http;
using boost::beast::error_code;

// Requests one input may send on its connection; the rest of its bytes are not read.
constexpr int kMaxRequests = 16;
// How long a request may wait for its answer (a password hash on the worker) before it counts as
// never answered.
constexpr auto kAnswerDeadline = std::chrono::seconds(10);

[[noreturn]] void Fault(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "http_request_fuzzer: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
  std::abort();
}

// A client's bytes as a synchronous read stream, at most `chunk` bytes per read; then end of stream.
class ClientBytes {
 public:
  using executor_type = boost::asio::any_io_executor;

  ClientBytes(std::string_view bytes, size_t chunk) : bytes_(bytes), chunk_(chunk) {}

  template <class Buffers>
  size_t read_some(const Buffers& buffers, error_code& ec) {
    ec = {};
    if (bytes_.empty()) {
      ec = boost::asio::error::eof;
      return 0;
    }
    size_t room = std::min(chunk_, boost::asio::buffer_size(buffers));
    size_t n =
        boost::asio::buffer_copy(buffers, boost::asio::buffer(bytes_.data(), std::min(room, bytes_.size())));
    bytes_.remove_prefix(n);
    return n;
  }
  template <class Buffers>
  size_t read_some(const Buffers& buffers) {
    error_code ec;
    size_t n = read_some(buffers, ec);
    if (ec) throw boost::system::system_error(ec);
    return n;
  }

 private:
  std::string_view bytes_;
  size_t chunk_;
};

// One request's answers, however many the handler gives and from whichever thread.
struct Answers {
  std::mutex mutex;
  std::condition_variable arrived;
  int count = 0;
  std::optional<server::HttpResponse> first;
};

// The tokens the server has handed out on this connection, for the placeholders.
struct Tokens {
  std::string token, ticket, identity;

  void Learn(const nlohmann::json& body) {
    auto take = [&body](const char* field, std::string& into) {
      auto it = body.find(field);
      if (it != body.end() && it->is_string()) into = it->get<std::string>();
    };
    take("token", token);
    take("sessionTicket", ticket);
    take("identityToken", identity);
  }
  void Fill(std::string& text) const {
    Replace(text, "@token@", token);
    Replace(text, "@ticket@", ticket);
    Replace(text, "@identity@", identity);
  }

 private:
  static void Replace(std::string& text, std::string_view from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  }
};

bool IsApiStatus(int status) {
  switch (status) {
    case 200:
    case 400:
    case 401:
    case 404:
    case 409:
    case 413:
    case 429:
    case 431:
    case 503:
      return true;
    default:
      return false;  // 500 too: a handler that threw, or a store that failed in memory
  }
}

// Writes the answer as the connection would, reads it back and checks it.
void CheckAnswer(const server::HttpResponse& answer, const std::string& path, int version, bool keepAlive,
                 bool head, Tokens& tokens) {
  if (!IsApiStatus(answer.status))
    Fault("an answer's status is not one the API gives", std::to_string(answer.status));
  bool api = path.rfind("/v1/", 0) == 0;
  if (api || answer.status >= 400) {
    if (answer.contentType != "application/json")
      Fault("an API answer or error is not JSON", answer.contentType);
    nlohmann::json body = nlohmann::json::parse(answer.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) Fault("an answer's body is not a JSON object", answer.body);
    if (answer.status >= 400 && !(body.contains("error") && body["error"].is_string() &&
                                  body.contains("errorMessage") && body["errorMessage"].is_string()))
      Fault("an error answer has no error and errorMessage", answer.body);
    if (answer.status == 200) tokens.Learn(body);
  }

  std::ostringstream wire;
  wire << server::ToWire(answer, version, keepAlive, head);
  std::string written = wire.str();
  http::response_parser<http::string_body> reader;
  reader.skip(head);
  reader.body_limit(std::uint64_t{1} << 26);
  error_code ec;
  boost::asio::const_buffer rest = boost::asio::buffer(written);
  while (!ec && !reader.is_done() && rest.size() > 0) {
    size_t used = reader.put(rest, ec);
    if (ec == http::error::need_more) ec = {};
    if (used == 0 && !ec) break;
    rest += used;
  }
  if (!ec && !reader.is_done()) reader.put_eof(ec);
  if (ec || !reader.is_done()) Fault("a written answer does not read back", ec.message());
  if (rest.size() != 0) Fault("a written answer has bytes after its end");
  const auto& back = reader.get();
  if (static_cast<int>(back.result_int()) != answer.status) Fault("a written answer changed its status");
  if (!head && back.body() != answer.body) Fault("a written answer changed its body");
  if (back.keep_alive() != keepAlive) Fault("a written answer changed whether the connection stays open");
}

// Sends the bytes on one connection and returns the status of every answer, in order.
std::vector<int> RunConnection(server::HttpServer& service, std::string_view bytes, size_t chunk) {
  const server::HttpLimits& limits = service.options().limits;
  server::ConnectionStats stats;
  ClientBytes stream(bytes, chunk);
  boost::beast::flat_buffer buffer;
  buffer.max_size(server::ReadBufferBytes(limits));
  Tokens tokens;
  std::vector<std::shared_ptr<Answers>> all;
  std::vector<int> statuses;
  for (int n = 0; n < kMaxRequests; ++n) {
    server::RequestParser parser(limits.maxHeaderBytes, limits.maxHeaderFields, server::kMaxBodyBytes);
    error_code ec;
    http::read_header(stream, buffer, parser, ec);
    if (!ec && !parser.is_done()) http::read(stream, buffer, parser, ec);
    if (ec) {
      std::optional<server::HttpResponse> refusal = server::AnswerToUnreadRequest(ec, limits, stats);
      if (!refusal) break;  // the client closed or stopped mid-request
      if (ec == http::error::header_limit && refusal->status != 431) Fault("an oversize header is not 431");
      if (ec == http::error::body_limit && refusal->status != 413) Fault("an oversize body is not 413");
      CheckAnswer(*refusal, "", parser.version(), false, false, tokens);
      statuses.push_back(refusal->status);
      break;  // the connection closes after a refusal
    }

    server::HttpRequest request = std::move(parser.request());
    if (request.body.size() > server::kMaxBodyBytes) Fault("a body over the limit reached the routes");
    if (request.headers.size() > limits.maxHeaderFields) Fault("too many header fields reached the routes");
    request.remoteAddress = "192.0.2.7";
    tokens.Fill(request.target);
    tokens.Fill(request.body);
    for (auto& [name, value] : request.headers) tokens.Fill(value);
    bool keepAlive = parser.keep_alive();
    int version = parser.version();
    bool head = request.method == "HEAD";
    std::string target = request.target;

    auto answers = std::make_shared<Answers>();
    all.push_back(answers);
    service.Handle(std::move(request), [answers](server::HttpResponse response) {
      std::lock_guard lock(answers->mutex);
      if (++answers->count == 1) answers->first = std::move(response);
      answers->arrived.notify_all();
    });
    server::HttpResponse answer;
    {
      std::unique_lock lock(answers->mutex);
      if (!answers->arrived.wait_for(lock, kAnswerDeadline, [&] { return answers->count > 0; }))
        Fault("a request was never answered", target);
      answer = *answers->first;
    }
    std::string path = target.substr(0, target.find('?'));
    CheckAnswer(answer, path, version, keepAlive, head, tokens);
    statuses.push_back(answer.status);
    if (!keepAlive) break;
  }
  service.Stop();  // every password check queued has run by now
  for (const auto& answers : all)
    if (answers->count != 1) Fault("a request was answered more than once");
  return statuses;
}

server::HttpServerOptions FuzzOptions() {
  server::HttpServerOptions options;
  options.dbPath = ":memory:";
  options.hashParams = server::HashParams::ForTestsOnly();
  options.hashThreads = 1;
  options.nowSeconds = [] { return int64_t{1'800'000'000}; };
  return options;  // the default limits, as the service runs with
}

// One connection on a server of its own, as every input gets.
std::vector<int> RunInput(std::string_view bytes, size_t chunk) {
  server::HttpServer service(FuzzOptions());
  if (base::Status s = service.Open(); !s.ok()) Fault("the server did not open", s.message);
  return RunConnection(service, bytes, chunk);
}

// The limits, checked once at start with requests longer than the fuzzer's inputs grow: a header
// over 8 KiB or 64 fields is refused with 431, a body over 16 KiB (declared or chunked) with 413,
// and a body of exactly 16 KiB reaches its route.
void CheckLimits() {
  const std::string login = "POST /v1/accounts/login HTTP/1.1\r\nHost: x\r\n";
  std::string chunked = login + "Transfer-Encoding: chunked\r\n\r\n";
  for (int i = 0; i < 17; ++i) chunked += "400\r\n" + std::string(1024, 'x') + "\r\n";
  chunked += "0\r\n\r\n";
  std::string fields = login;
  for (int i = 0; i < 65; ++i) fields += "X-Field-" + std::to_string(i) + ": 1\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    int status;
  };
  const Case cases[] = {
      {"a 9 KiB header", login + "X-Long: " + std::string(9 * 1024, 'a') + "\r\n\r\n", 431},
      {"65 header fields", fields + "\r\n", 431},
      {"a declared body of 16 KiB and one byte", login + "Content-Length: 16385\r\n\r\n", 413},
      {"a chunked body of 17 KiB", chunked, 413},
      {"a body of 16 KiB", login + "Content-Length: 16384\r\n\r\n" + std::string(16384, ' '), 400},
  };
  for (const Case& c : cases) {
    std::vector<int> statuses = RunInput(c.bytes, 1000);
    if (statuses.size() != 1 || statuses.front() != c.status)
      Fault("a limit does not give its documented answer", c.what);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  server::SetLogQuiet(true);
  CheckLimits();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  RunInput(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), size_t{data[0]} + 1);
  return 0;
}
