/*
 * Converts between HTTP requests and responses and the JSON and base::Status values that routes
 * work with. The body readers report bad input as a Status instead of throwing, and ErrorResponse
 * turns one into an answer through SendError, HttpStatusFor and SendJson. Timed stands apart: it
 * wraps a handler and its responder to measure the answer.
 */
#include "server/http/http_json.h"

#include <chrono>

#include "server/http/http_metrics.h"

namespace server {

int HttpStatusFor(base::StatusCode code) {
  switch (code) {
    case base::StatusCode::Ok:
      return 200;
    case base::StatusCode::InvalidArgument:
      return 400;
    case base::StatusCode::Unauthenticated:
      return 401;
    case base::StatusCode::NotFound:
      return 404;
    case base::StatusCode::AlreadyExists:
      return 409;
    case base::StatusCode::ResourceExhausted:
      return 429;
    case base::StatusCode::Unavailable:
      return 503;
    case base::StatusCode::Internal:
      return 500;
  }
  return 500;
}

void SendJson(HttpResponse& res, int status, const nlohmann::json& body) {
  res.status = status;
  res.contentType = "application/json";
  // Invalid UTF-8 in a string becomes replacement characters; the library's default, strict, would
  // throw here and leave the request without this answer.
  res.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void SendError(HttpResponse& res, const base::Status& status) {
  if (status.retryAfterSeconds > 0) res.SetHeader("Retry-After", std::to_string(status.retryAfterSeconds));
  SendJson(res, HttpStatusFor(status.code), {{"error", status.apiCode}, {"errorMessage", status.message}});
}

HttpResponse ErrorResponse(const base::Status& status) {
  HttpResponse res;
  SendError(res, status);
  return res;
}

base::Status InvalidParams(std::string message) {
  return base::Status::Error(base::StatusCode::InvalidArgument, "InvalidParams", std::move(message));
}

base::StatusOr<nlohmann::json> ParseJsonObject(const HttpRequest& req) {
  if (req.body.size() > kMaxBodyBytes) return InvalidParams("The request body is over 16 KiB.");
  // With exceptions off, a syntax error or an empty body comes back as a discarded value, which
  // has to be tested for first.
  nlohmann::json body = nlohmann::json::parse(req.body, nullptr, /*allow_exceptions=*/false);
  if (body.is_discarded()) return InvalidParams("The request body is not valid JSON.");
  if (!body.is_object()) return InvalidParams("The request body must be a JSON object.");
  return body;
}

std::string BearerToken(const HttpRequest& req) {
  const std::string header = req.Header("Authorization");
  const std::string prefix = "Bearer ";
  // The size test makes "Bearer " with nothing after it count as no token; "Bearer abc" gives
  // "abc".
  if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0) return {};
  return header.substr(prefix.size());
}

base::Status ReadString(const nlohmann::json& body, const char* field, std::string& out) {
  auto it = body.find(field);
  if (it == body.end()) return InvalidParams(std::string("The field \"") + field + "\" is missing.");
  if (!it->is_string()) return InvalidParams(std::string("The field \"") + field + "\" must be a string.");
  // Reached only on success, so a failed read leaves out unchanged.
  out = it->get<std::string>();
  return base::Status::Ok();
}

HttpHandler Timed(HttpMetrics& metrics, std::string route, HttpHandler handler) {
  // metrics is held by reference and must outlive the handler and its pending answers.
  return [&metrics, route = std::move(route), handler = std::move(handler)](const HttpRequest& req,
                                                                            HttpRespond respond) {
    auto start = std::chrono::steady_clock::now();
    handler(req, [&metrics, route, start, respond = std::move(respond)](HttpResponse res) {
      // Recorded in seconds (250 ms is 0.25) when the handler answers, before the response is
      // passed on. A request that gets no answer is not counted.
      metrics.Record(route, res.status,
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      respond(std::move(res));
    });
  };
}

}  // namespace server
