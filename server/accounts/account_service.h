// The account and game-services sign-in logic, with no HTTP in it: register, log in (throttled,
// hashing on the worker pool) and device sign-in. Inputs arrive already validated. Registration
// and login finish on a hash worker and report through their callback, so the caller's thread
// never waits for a hash.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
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

  // `done` is called once: at once for a refusal (busy, throttled), else on a hash worker thread.
  void Register(std::string titleId, std::string username, std::string password, std::string email,
                std::function<void(StatusOr<RegisterResult>)> done);
  void Login(std::string titleId, std::string username, std::string password, std::string address,
             std::function<void(StatusOr<LoginResult>)> done);
  StatusOr<SignInResult> SignIn(const std::string& deviceKey, const std::string& displayName);

  uint64_t loginSuccesses() const { return loginSuccesses_; }
  uint64_t loginFailures() const { return loginFailures_; }
  uint64_t registrations() const { return registrations_; }
  uint64_t passwordChecks() const { return passwordChecks_; }  // real and dummy verifies of logins

 private:
  Status Busy() const;
  StatusOr<RegisterResult> CreateAccount(const std::string& titleId, const std::string& username,
                                         const std::string& password, const std::string& email);
  struct LoginAttempt;
  void TryLogin(std::shared_ptr<LoginAttempt> attempt);
  StatusOr<LoginResult> CheckPassword(const LoginAttempt& attempt, int64_t admittedAt);
  void Finish(const LoginAttempt& attempt, int64_t admittedAt, LoginOutcome outcome);

  Store& store_;
  const PasswordHasher& hasher_;
  HashWorkerPool& pool_;
  LoginThrottle& throttle_;
  std::function<int64_t()> now_;
  std::atomic<uint64_t> loginSuccesses_{0}, loginFailures_{0}, registrations_{0}, passwordChecks_{0};
};

}  // namespace server
