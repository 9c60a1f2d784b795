#include "server/accounts/account_service.h"

#include <optional>

#include "protocol/secret_text.h"

namespace server {

using protocol::RandomHex;
using protocol::SecretDigest;

AccountService::AccountService(Store& store, const PasswordHasher& hasher, HashWorkerPool& pool,
                               LoginThrottle& throttle, std::function<int64_t()> nowSeconds)
    : store_(store), hasher_(hasher), pool_(pool), throttle_(throttle), now_(std::move(nowSeconds)) {}

Status AccountService::Busy() const {
  Status s = Status::Error(StatusCode::Unavailable, "ServiceBusy", "The server is busy; try again shortly.");
  s.retryAfterSeconds = 1;
  return s;
}

StatusOr<RegisterResult> AccountService::Register(const std::string& titleId, const std::string& username,
                                                  const std::string& password, const std::string& email) {
  std::optional<std::string> hash;
  if (!pool_.Run([&] { hash = hasher_.Hash(password); })) return Busy();
  if (!hash) return Busy();  // libsodium could not get the memory
  NewAccount account{RandomHex(8), titleId, username, email, *hash, now_()};
  Status s = store_.CreateAccount(account);
  if (s.code == StatusCode::AlreadyExists) {
    if (s.apiCode == kConflictEmail)
      return Status::Error(StatusCode::AlreadyExists, "EmailAddressNotAvailable",
                           "That e-mail address is already in use.");
    if (s.apiCode == kConflictUsername)
      return Status::Error(StatusCode::AlreadyExists, "UsernameNotAvailable", "That user name is taken.");
    return Status::Error(StatusCode::Internal, "InternalError", "The server could not complete the request.");
  }
  if (!s.ok()) return s;
  ++registrations_;
  return RegisterResult{account.playerId, account.username};
}

StatusOr<LoginResult> AccountService::Login(const std::string& titleId, const std::string& username,
                                            const std::string& password, const std::string& address) {
  int64_t now = now_();
  if (int64_t wait = throttle_.RetryAfter(username, address, now); wait > 0) {
    Status s = Status::Error(StatusCode::ResourceExhausted, "TooManyRequests",
                             "Too many failed logins; try again in " + std::to_string(wait) + " seconds.");
    s.retryAfterSeconds = static_cast<int>(wait);
    return s;
  }
  auto found = store_.FindAccount(titleId, username);
  if (!found.ok()) return found.status();
  bool match = false;
  if (!pool_.Run([&] {
        if (found.value())
          match = hasher_.Verify(found.value()->passwordHash, password);
        else
          hasher_.VerifyDummy(password);
      }))
    return Busy();
  if (!match) {
    throttle_.RecordFailure(username, address, now);
    ++loginFailures_;
    return Status::Error(StatusCode::Unauthenticated, "InvalidUsernameOrPassword",
                         "The user name or the password is wrong.");
  }
  throttle_.RecordSuccess(username);
  std::string ticket = RandomHex(32);
  const AccountRecord& account = *found.value();
  if (Status s = store_.CreateSession(SecretDigest(ticket), account.playerId, SessionKind::Account,
                                      now + kSessionSeconds);
      !s.ok())
    return s;
  ++loginSuccesses_;
  return LoginResult{account.playerId, ticket};
}

StatusOr<SignInResult> AccountService::SignIn(const std::string& deviceKey, const std::string& displayName) {
  int64_t now = now_();
  // The key is a long random secret, so a fast digest keeps it as safe as a slow hash would.
  auto player = store_.SignInDevice(SecretDigest(deviceKey), RandomHex(16), displayName, now);
  if (!player.ok()) return player.status();
  std::string token = RandomHex(32);
  if (Status s = store_.CreateSession(SecretDigest(token), player->playerId, SessionKind::GameServices,
                                      now + kSessionSeconds);
      !s.ok())
    return s;
  return SignInResult{player->playerId, player->displayName, token};
}

}  // namespace server
