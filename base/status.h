// Outcome of a backend operation: a code the HTTP layer maps to a status, the API's error name
// and a sentence a player can read. Backend code returns these instead of throwing.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace base {

enum class StatusCode {
  Ok,
  InvalidArgument,    // 400
  Unauthenticated,    // 401
  NotFound,           // 404
  AlreadyExists,      // 409
  ResourceExhausted,  // 429
  Unavailable,        // 503
  Internal,           // 500
};

struct Status {
  StatusCode code = StatusCode::Ok;
  std::string apiCode;        // the "error" field of the HTTP answer, such as "UsernameNotAvailable"
  std::string message;        // the "errorMessage" field
  int retryAfterSeconds = 0;  // for ResourceExhausted

  bool ok() const { return code == StatusCode::Ok; }
  static Status Ok() { return {}; }
  static Status Error(StatusCode code, std::string apiCode, std::string message) {
    return Status{code, std::move(apiCode), std::move(message), 0};
  }
};

// A value or the Status saying why there is none.
template <class T>
class StatusOr {
 public:
  StatusOr(T value) : value_(std::move(value)) {}
  StatusOr(Status status) : status_(std::move(status)) {}
  bool ok() const { return value_.has_value(); }
  const Status& status() const { return status_; }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  std::optional<T> value_;
  Status status_;
};

}  // namespace base
