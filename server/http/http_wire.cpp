/*
 * Builds what a connection sends back, without touching its socket. A failed read is sorted by its
 * error code into silence or a counted error answer; a finished answer becomes a Beast message
 * with version, headers and length set. Neither function keeps state, and the counters belong to
 * the caller.
 */
#include "server/http/http_wire.h"

#include <boost/asio/error.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>

#include <string>

#include "server/http/http_json.h"

namespace server {

std::optional<HttpResponse> AnswerToUnreadRequest(boost::beast::error_code ec, const HttpLimits& limits,
                                                  ConnectionStats& stats) {
  namespace http = boost::beast::http;
  // The client is gone or the read was cancelled, so no counter moves.
  if (ec == http::error::end_of_stream || ec == http::error::partial_message ||
      ec == boost::asio::error::eof || ec == boost::asio::error::connection_reset ||
      ec == boost::asio::error::operation_aborted || ec == boost::asio::ssl::error::stream_truncated)
    return std::nullopt;
  HttpResponse response;
  // RequestParser reports one field too many as header_limit, so the field cap ends here too.
  if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
    ++stats.headerTooLarge;
    SendError(response,
              base::Status::Error(base::StatusCode::InvalidArgument, "RequestHeaderTooLarge",
                                  "The request header is over " + std::to_string(limits.maxHeaderBytes) +
                                      " bytes or " + std::to_string(limits.maxHeaderFields) + " fields."));
    // Set after SendError, so 431 stands whatever status the error brought.
    response.status = 431;
  } else if (ec == http::error::body_limit) {
    ++stats.bodyTooLarge;
    SendError(response, InvalidParams("The request body is over 16 KiB."));
    response.status = 413;
  } else {
    ++stats.malformed;
    SendError(response, InvalidParams("The request could not be read."));
  }
  return response;
}

WireResponse ToWire(HttpResponse answer, int requestVersion, bool keepAlive, bool head) {
  namespace http = boost::beast::http;
  WireResponse response;
  response.version(requestVersion == 10 ? 10 : 11);
  response.result(static_cast<unsigned>(answer.status));
  response.set(http::field::content_type, answer.contentType);
  for (auto& [name, value] : answer.headers) response.insert(name, value);
  // Comes after the version, which decides whether Beast must write a Connection header.
  response.keep_alive(keepAlive);
  // Taken before the move: a HEAD answer for a 500-byte body still announces 500.
  size_t length = answer.body.size();
  response.body() = std::move(answer.body);
  response.prepare_payload();
  if (head) {  // the same header as the GET answer, without its body
    response.body().clear();
    response.content_length(length);
  }
  return response;
}

}  // namespace server
