/*
 * Turns a status and body text into one response, so that callers may treat the body as a JSON
 * object whenever ok is set.
 */
#include "platform/net/http_json_client.h"

namespace platform {

HttpJsonResponse ReadHttpJsonAnswer(int status, std::string_view text) {
  HttpJsonResponse out;
  out.status = status;
  // The false turns exceptions off; unreadable text yields a discarded value instead.
  nlohmann::json body = nlohmann::json::parse(text, nullptr, false);
  bool isObject = !body.is_discarded() && body.is_object();
  if (status >= 200 && status < 300) {
    if (!isObject) {
      out.errorCode = "MalformedResponse";
      out.errorMessage = "The server's answer could not be read.";
      return out;
    }
    out.ok = true;
    out.body = std::move(body);
    return out;
  }
  // Example: status 502 with an HTML page gives HttpError and "The server answered with status
  // 502."
  if (isObject && body.value("error", nlohmann::json()).is_string() &&
      body.value("errorMessage", nlohmann::json()).is_string()) {
    out.errorCode = body["error"].get<std::string>();
    out.errorMessage = body["errorMessage"].get<std::string>();
  } else {
    out.errorCode = "HttpError";
    out.errorMessage = "The server answered with status " + std::to_string(status) + ".";
  }
  return out;
}

}  // namespace platform
