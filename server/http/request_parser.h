// Boost.Beast's HTTP/1 request parser, storing into our HttpRequest and counting header fields as
// they arrive: a request with more fields than allowed fails at the first extra one, so a flood of
// tiny headers costs no more memory than the header byte limit lets in. Beast checks the syntax,
// the header's byte limit and the body's (Content-Length and chunked alike).
#pragma once

#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>

#include <cstdint>
#include <string>

#include "server/http/http_request.h"

namespace server {

class RequestParser final : public boost::beast::http::basic_parser<true> {
 public:
  RequestParser(size_t maxHeaderBytes, size_t maxHeaderFields, size_t maxBodyBytes)
      : maxHeaderFields_(maxHeaderFields), maxBodyBytes_(maxBodyBytes) {
    header_limit(static_cast<std::uint32_t>(maxHeaderBytes));
    body_limit(maxBodyBytes);
  }

  HttpRequest& request() { return request_; }
  int version() const { return version_; }
  bool tooManyFields() const { return tooManyFields_; }

 private:
  using string_view = boost::beast::string_view;
  using error_code = boost::beast::error_code;

  void on_request_impl(boost::beast::http::verb, string_view method, string_view target, int version,
                       error_code&) override {
    request_.method.assign(method.data(), method.size());
    request_.target.assign(target.data(), target.size());
    version_ = version;
  }
  void on_response_impl(int, string_view, int, error_code& ec) override {
    ec = boost::beast::http::error::bad_version;  // never called for a request parser
  }
  void on_field_impl(boost::beast::http::field, string_view name, string_view value,
                     error_code& ec) override {
    if (request_.headers.size() >= maxHeaderFields_) {
      tooManyFields_ = true;
      ec = boost::beast::http::error::header_limit;
      return;
    }
    request_.headers.emplace_back(std::string(name.data(), name.size()),
                                  std::string(value.data(), value.size()));
  }
  void on_header_impl(error_code&) override {}
  void on_body_init_impl(const boost::optional<std::uint64_t>& length, error_code&) override {
    if (length && *length <= maxBodyBytes_) request_.body.reserve(static_cast<size_t>(*length));
  }
  size_t on_body_impl(string_view body, error_code&) override {
    request_.body.append(body.data(), body.size());
    return body.size();
  }
  void on_chunk_header_impl(std::uint64_t, string_view, error_code&) override {}
  size_t on_chunk_body_impl(std::uint64_t, string_view body, error_code&) override {
    request_.body.append(body.data(), body.size());
    return body.size();
  }
  void on_finish_impl(error_code&) override {}

  HttpRequest request_;
  size_t maxHeaderFields_;
  size_t maxBodyBytes_;
  int version_ = 11;
  bool tooManyFields_ = false;
};

}  // namespace server
