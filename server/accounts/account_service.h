// The account and game-services sign-in logic, with no HTTP in it: register, log in (throttled,
// hashing on the worker pool), device sign-in with its identity token, and the account of a
// game-services player, logged in or made from that token. Inputs arrive already validated.
// Whatever costs a password hash finishes on a hash worker and reports through its callback, so
// the caller's thread never waits for a hash.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "server/accounts/ended_tickets.h"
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
  // `endedTickets`, when given, hears of every session ticket whose session ends before it expires.
  AccountService(Store& store, const PasswordHasher& hasher, HashWorkerPool& pool, LoginThrottle& throttle,
                 ServerKeys keys, std::function<int64_t()> nowSeconds,
                 std::shared_ptr<EndedTickets> endedTickets = nullptr);

  // `done` is called once: at once for a refusal (busy, throttled), else on a hash worker thread.
  void Register(std::string titleId, std::string username, std::string password, std::string email,
                std::function<void(base::StatusOr<RegisterResult>)> done);
  void Login(std::string titleId, std::string username, std::string password, std::string address,
             std::function<void(base::StatusOr<LoginResult>)> done);
  // Ends every earlier session of the device (its score tokens and its account tickets).
  base::StatusOr<SignInResult> SignIn(const std::string& deviceKey, const std::string& displayName);
  // Ends the session of `token` (a score token or an account ticket) and every other of its device.
  // Unauthorized when it is unknown, expired or already ended.
  base::Status Logout(const std::string& token);
  // Opens the account of the player the identity token names, giving it `deviceKey` as its new key
  // (a token opens it once; a second use is Unauthorized):
  // the account it has, else an older account of its display name made with its player ID as the
  // password (linked now), else a new account named after it.
  // Checking an older account costs a hash, so those checks count as failed logins of the name
  // and the address when they fail.
  // `done` is called once: at once unless an older account must be checked, then on a hash worker.
  void LoginWithGameServices(std::string titleId, std::string identityToken, std::string deviceKey,
                             std::string address,
                             std::function<void(base::StatusOr<GameServicesLoginResult>)> done);

  // The key that signs identity tokens and session tickets: the room service checks tickets with it.
  const std::string& signInKey() const { return keys_.signInKey; }

  uint64_t loginSuccesses() const { return loginSuccesses_; }
  uint64_t loginFailures() const { return loginFailures_; }
  uint64_t registrations() const { return registrations_; }
  uint64_t passwordChecks() const { return passwordChecks_; }  // real and dummy verifies of logins

 private:
  base::Status Busy() const;
  // A score token (random) or an account's session ticket (signed, naming the account and its
  // user name, so that the room service can check it with the key alone).
  base::StatusOr<std::string> NewSession(const std::string& playerId, SessionKind kind, int64_t now,
                                         const std::string& deviceId, const std::string& username = {});
  // The store's EndSessions, telling endedTickets_ of the tickets among them.
  base::Status EndSessions(const std::string& tokenHash, const std::string& deviceId);
  base::StatusOr<RegisterResult> CreateAccount(const std::string& titleId, const std::string& username,
                                               const std::string& password, const std::string& email);
  struct LoginAttempt;
  void TryLogin(std::shared_ptr<LoginAttempt> attempt);
  base::StatusOr<LoginResult> CheckPassword(const LoginAttempt& attempt, int64_t admittedAt);
  // Whether the account's password is `password`; on a hash worker. An account of a game-services
  // player checks its device key by keyed digest, one with a password by its hash.
  base::StatusOr<bool> CheckCredential(const std::optional<AccountRecord>& account,
                                       const std::string& password);
  struct GameServicesAttempt;
  // Tries from `pass` on (a later pass settles a race with another first use of the same player).
  void TryGameServicesLogin(std::shared_ptr<GameServicesAttempt> attempt, int pass);
  // The admitted hash check of an older account of the player's display name, on a hash worker.
  void LinkByName(std::shared_ptr<GameServicesAttempt> attempt, int pass, AccountRecord account,
                  int64_t admittedAt);
  void Finish(const std::string& username, const std::string& address, int64_t admittedAt,
              LoginOutcome outcome);

  Store& store_;
  const PasswordHasher& hasher_;
  HashWorkerPool& pool_;
  LoginThrottle& throttle_;
  ServerKeys keys_;
  std::function<int64_t()> now_;
  std::shared_ptr<EndedTickets> endedTickets_;
  std::atomic<uint64_t> loginSuccesses_{0}, loginFailures_{0}, registrations_{0}, passwordChecks_{0};
};

}  // namespace server
