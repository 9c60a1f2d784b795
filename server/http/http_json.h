// Shared pieces of the HTTP transport: reading a JSON body within its size limit, reading typed
// fields, and writing answers and errors in the API's shape.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "server/store/status.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace server {

class HttpMetrics;

inline constexpr size_t kMaxBodyBytes = 16 * 1024;

using HttpHandler = std::function<void(const httplib::Request&, httplib::Response&)>;

int HttpStatusFor(StatusCode code);
void SendJson(httplib::Response& res, int status, const nlohmann::json& body);
void SendError(httplib::Response& res, const Status& status);
Status InvalidParams(std::string message);

// The body as a JSON object, or InvalidParams for a body that is too big, not JSON or not an object.
StatusOr<nlohmann::json> ParseJsonObject(const httplib::Request& req);
// The named field as a string, or InvalidParams when it is missing or of another type.
Status ReadString(const nlohmann::json& body, const char* field, std::string& out);

// Wraps a handler so that its route, status and time are counted under `route`.
HttpHandler Timed(HttpMetrics& metrics, std::string route, HttpHandler handler);

}  // namespace server
