// How a connection's requests and answers look on the wire, apart from its socket: the bound of its
// read buffer, the answer to a request it could not read, and an answer as Beast writes it. The
// connection uses these, and so does anything that feeds the service bytes without a socket.
#pragma once

#include <boost/beast/core/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <cstddef>
#include <optional>

#include "server/http/http_limits.h"
#include "server/http/http_metrics.h"
#include "server/http/http_request.h"

namespace server {

using WireResponse = boost::beast::http::response<boost::beast::http::string_body>;

// Pipelined bytes beyond one header that the read buffer may hold, and the first read's size.
inline constexpr size_t kReadAheadBytes = 4096;
inline constexpr size_t kFirstReadBytes = 1024;

// The most a connection's read buffer holds: one whole header and what came after it.
inline size_t ReadBufferBytes(const HttpLimits& limits) {
  return limits.maxHeaderBytes + kReadAheadBytes;
}

// What to answer to a request whose header or body failed to read with `ec` (not a deadline):
// 431 for a header over its limits, 413 for a body over its limit, 400 for anything unreadable,
// each counted in `stats`; nullopt when the client went away or stopped mid-request, and the
// connection just closes. The connection closes after any of these answers.
std::optional<HttpResponse> AnswerToUnreadRequest(boost::beast::error_code ec, const HttpLimits& limits,
                                                  ConnectionStats& stats);

// The answer as written: HTTP/1.0 for a 1.0 request, else 1.1; a HEAD request's answer has the
// GET answer's Content-Length and no body.
WireResponse ToWire(HttpResponse answer, int requestVersion, bool keepAlive, bool head);

}  // namespace server
