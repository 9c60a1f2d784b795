// Shared pieces of the HTTP routes: reading a JSON body within its size limit, reading typed
// fields, and writing answers and errors in the API's shape.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "base/status.h"
#include "server/http/http_limits.h"
#include "server/http/http_request.h"

namespace server {

class HttpMetrics;

int HttpStatusFor(base::StatusCode code);
void SendJson(HttpResponse& res, int status, const nlohmann::json& body);
void SendError(HttpResponse& res, const base::Status& status);
HttpResponse ErrorResponse(const base::Status& status);
base::Status InvalidParams(std::string message);

// The body as a JSON object, or InvalidParams for a body that is too big, not JSON or not an object.
base::StatusOr<nlohmann::json> ParseJsonObject(const HttpRequest& req);
// The token of an "Authorization: Bearer <token>" header; empty when there is none.
std::string BearerToken(const HttpRequest& req);
// The named field as a string, or InvalidParams when it is missing or of another type.
base::Status ReadString(const nlohmann::json& body, const char* field, std::string& out);

// Wraps a handler so that its route, status and time to answer are counted under `route`.
HttpHandler Timed(HttpMetrics& metrics, std::string route, HttpHandler handler);

}  // namespace server
