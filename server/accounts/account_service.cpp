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

void AccountService::Register(std::string titleId, std::string username, std::string password,
                              std::string email, std::function<void(StatusOr<RegisterResult>)> done) {
  bool queued = pool_.Submit([this, titleId = std::move(titleId), username = std::move(username),
                              password = std::move(password), email = std::move(email),
                              done] { done(CreateAccount(titleId, username, password, email)); });
  if (!queued) done(Busy());
}

StatusOr<RegisterResult> AccountService::CreateAccount(const std::string& titleId,
                                                       const std::string& username,
                                                       const std::string& password,
                                                       const std::string& email) {
  std::optional<std::string> hash = hasher_.Hash(password);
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

void AccountService::Login(std::string titleId, std::string username, std::string password,
                           std::string address, std::function<void(StatusOr<LoginResult>)> done) {
  int64_t now = now_();
  // Counted before the check, so that logins arriving together cannot all pass the limit at once.
  if (int64_t wait = throttle_.Admit(username, address, now); wait > 0) {
    Status s = Status::Error(StatusCode::ResourceExhausted, "TooManyRequests",
                             "Too many failed logins; try again in " + std::to_string(wait) + " seconds.");
    s.retryAfterSeconds = static_cast<int>(wait);
    return done(s);
  }
  bool queued = pool_.Submit([this, titleId, username, password, address, now, done] {
    done(CheckPassword(titleId, username, password, address, now));
  });
  if (!queued) {
    throttle_.Withdraw(username, address, now);
    done(Busy());
  }
}

StatusOr<LoginResult> AccountService::CheckPassword(const std::string& titleId, const std::string& username,
                                                    const std::string& password, const std::string& address,
                                                    int64_t admittedAt) {
  auto found = store_.FindAccount(titleId, username);
  if (!found.ok()) {
    throttle_.Withdraw(username, address, admittedAt);
    return found.status();
  }
  ++passwordChecks_;
  bool match = false;
  if (found.value())
    match = hasher_.Verify(found.value()->passwordHash, password);
  else
    hasher_.VerifyDummy(password);
  if (!match) {
    ++loginFailures_;  // the attempt stays counted by the throttle
    return Status::Error(StatusCode::Unauthenticated, "InvalidUsernameOrPassword",
                         "The user name or the password is wrong.");
  }
  throttle_.Succeeded(username, address, admittedAt);
  std::string ticket = RandomHex(32);
  const AccountRecord& account = *found.value();
  if (Status s = store_.CreateSession(SecretDigest(ticket), account.playerId, SessionKind::Account,
                                      admittedAt + kSessionSeconds);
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
