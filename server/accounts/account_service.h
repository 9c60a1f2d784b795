// The account and game-services sign-in logic, with no HTTP in it: register, log in (throttled,
// hashing on the worker pool) and device sign-in. Inputs arrive already validated.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "server/accounts/hash_worker_pool.h"
#include "server/accounts/login_throttle.h"
#include "server/accounts/password_hasher.h"
#include "server/store/store.h"

namespace server {

struct RegisterResult {
  std::string playerId;
  std::string username;
};
struct LoginResult {
  std::string playerId;
  std::string sessionTicket;
};
struct SignInResult {
  std::string playerId;
  std::string displayName;
  std::string token;
};

inline constexpr int64_t kSessionSeconds = 24 * 3600;

class AccountService {
 public:
  AccountService(Store& store, const PasswordHasher& hasher, HashWorkerPool& pool, LoginThrottle& throttle,
                 std::function<int64_t()> nowSeconds);

  StatusOr<RegisterResult> Register(const std::string& titleId, const std::string& username,
                                    const std::string& password, const std::string& email);
  StatusOr<LoginResult> Login(const std::string& titleId, const std::string& username,
                              const std::string& password, const std::string& address);
  StatusOr<SignInResult> SignIn(const std::string& deviceKey, const std::string& displayName);

  uint64_t loginSuccesses() const { return loginSuccesses_; }
  uint64_t loginFailures() const { return loginFailures_; }
  uint64_t registrations() const { return registrations_; }

 private:
  Status Busy() const;

  Store& store_;
  const PasswordHasher& hasher_;
  HashWorkerPool& pool_;
  LoginThrottle& throttle_;
  std::function<int64_t()> now_;
  std::atomic<uint64_t> loginSuccesses_{0}, loginFailures_{0}, registrations_{0};
};

}  // namespace server
