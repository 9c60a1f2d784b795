// The account and game-services sign-in logic, with no HTTP in it: register, log in (throttled,
// hashing on the worker pool), device sign-in with its identity token, and the account of a
// game-services player, logged in or made from that token. Inputs arrive already validated.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "server/accounts/hash_worker_pool.h"
#include "server/accounts/login_throttle.h"
#include "server/accounts/password_hasher.h"
#include "server/accounts/server_keys.h"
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
  std::string token;          // a session for score posts
  std::string identityToken;  // signed and short-lived: opens the player's account
};
struct GameServicesLoginResult {
  std::string playerId;  // the account's
  std::string username;
  std::string sessionTicket;
  bool created = false;  // a new account, rather than one it had or one linked now
};

inline constexpr int64_t kSessionSeconds = 24 * 3600;

class AccountService {
 public:
  AccountService(Store& store, const PasswordHasher& hasher, HashWorkerPool& pool, LoginThrottle& throttle,
                 ServerKeys keys, std::function<int64_t()> nowSeconds);

  StatusOr<RegisterResult> Register(const std::string& titleId, const std::string& username,
                                    const std::string& password, const std::string& email);
  StatusOr<LoginResult> Login(const std::string& titleId, const std::string& username,
                              const std::string& password, const std::string& address);
  StatusOr<SignInResult> SignIn(const std::string& deviceKey, const std::string& displayName);
  // Opens the account of the player the identity token names, giving it `deviceKey` as its new key:
  // the account it has, else an older account of its display name made with its player ID as the
  // password (linked now), else a new account named after it.
  // Checking an older account costs a hash, so those checks count as failed logins of the name
  // and the address when they fail.
  StatusOr<GameServicesLoginResult> LoginWithGameServices(const std::string& titleId,
                                                          const std::string& identityToken,
                                                          const std::string& deviceKey,
                                                          const std::string& address);

  uint64_t loginSuccesses() const { return loginSuccesses_; }
  uint64_t loginFailures() const { return loginFailures_; }
  uint64_t registrations() const { return registrations_; }

 private:
  Status Busy() const;
  StatusOr<std::string> NewSession(const std::string& playerId, SessionKind kind, int64_t now);
  // Whether the account's password is `password`; an account of a game-services player checks
  // its device key by keyed digest, one with a password hashes on the pool (false, busy).
  StatusOr<bool> CheckCredential(const std::optional<AccountRecord>& account, const std::string& password);

  Store& store_;
  const PasswordHasher& hasher_;
  HashWorkerPool& pool_;
  LoginThrottle& throttle_;
  ServerKeys keys_;
  std::function<int64_t()> now_;
  std::atomic<uint64_t> loginSuccesses_{0}, loginFailures_{0}, registrations_{0};
};

}  // namespace server
