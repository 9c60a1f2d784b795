// Shared pieces of the HTTP routes: reading a JSON body within its size limit, reading typed
// fields, and writing answers and errors in the API's shape.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "server/http/http_limits.h"
#include "server/http/http_request.h"
#include "server/store/status.h"

namespace server {

class HttpMetrics;

int HttpStatusFor(StatusCode code);
void SendJson(HttpResponse& res, int status, const nlohmann::json& body);
void SendError(HttpResponse& res, const Status& status);
HttpResponse ErrorResponse(const Status& status);
Status InvalidParams(std::string message);

// The body as a JSON object, or InvalidParams for a body that is too big, not JSON or not an object.
StatusOr<nlohmann::json> ParseJsonObject(const HttpRequest& req);
// The token of an "Authorization: Bearer <token>" header; empty when there is none.
std::string BearerToken(const HttpRequest& req);
// The named field as a string, or InvalidParams when it is missing or of another type.
Status ReadString(const nlohmann::json& body, const char* field, std::string& out);

// Wraps a handler so that its route, status and time to answer are counted under `route`.
HttpHandler Timed(HttpMetrics& metrics, std::string route, HttpHandler handler);

}  // namespace server
