#include "server/accounts/account_service.h"

#include <deque>
#include <iterator>
#include <memory>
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

struct AccountService::LoginAttempt {
  std::string titleId, username, password, address;
  std::function<void(StatusOr<LoginResult>)> done;
};

void AccountService::Login(std::string titleId, std::string username, std::string password,
                           std::string address, std::function<void(StatusOr<LoginResult>)> done) {
  TryLogin(std::make_shared<LoginAttempt>(LoginAttempt{
      std::move(titleId), std::move(username), std::move(password), std::move(address), std::move(done)}));
}

void AccountService::TryLogin(std::shared_ptr<LoginAttempt> attempt) {
  int64_t now = now_();
  // Counted before the check, so that logins arriving together cannot all pass the limit at once.
  Admission admission =
      throttle_.Admit(attempt->username, attempt->address, now, [this, attempt] { TryLogin(attempt); });
  switch (admission.kind) {
    case Admission::Waiting:
      return;  // run again when a login of the same name or address ends
    case Admission::Full:
      return attempt->done(Busy());
    case Admission::Refused: {
      int64_t wait = admission.retryAfterSeconds;
      Status s = Status::Error(StatusCode::ResourceExhausted, "TooManyRequests",
                               "Too many failed logins; try again in " + std::to_string(wait) + " seconds.");
      s.retryAfterSeconds = static_cast<int>(wait);
      return attempt->done(s);
    }
    case Admission::Admitted:
      break;
  }
  bool queued = pool_.Submit([this, attempt, now] { attempt->done(CheckPassword(*attempt, now)); });
  if (!queued) {
    Finish(*attempt, now, LoginOutcome::NotChecked);
    attempt->done(Busy());
  }
}

void AccountService::Finish(const LoginAttempt& attempt, int64_t admittedAt, LoginOutcome outcome) {
  // Logins let in by this one run here, one after another: run from inside Finish, each could
  // end in another Finish and nest as deep as there are waiting logins.
  thread_local std::deque<std::function<void()>>* running = nullptr;
  auto released = throttle_.Finish(attempt.username, attempt.address, admittedAt, outcome);
  if (running) {
    for (auto& retry : released) running->push_back(std::move(retry));
    return;
  }
  std::deque<std::function<void()>> queue(std::make_move_iterator(released.begin()),
                                          std::make_move_iterator(released.end()));
  running = &queue;
  while (!queue.empty()) {
    std::function<void()> retry = std::move(queue.front());
    queue.pop_front();
    retry();
  }
  running = nullptr;
}

StatusOr<LoginResult> AccountService::CheckPassword(const LoginAttempt& attempt, int64_t admittedAt) {
  auto found = store_.FindAccount(attempt.titleId, attempt.username);
  if (!found.ok()) {
    Finish(attempt, admittedAt, LoginOutcome::NotChecked);
    return found.status();
  }
  ++passwordChecks_;
  bool match = false;
  if (found.value())
    match = hasher_.Verify(found.value()->passwordHash, attempt.password);
  else
    hasher_.VerifyDummy(attempt.password);
  if (!match) {
    ++loginFailures_;
    Finish(attempt, admittedAt, LoginOutcome::Failed);  // it stays counted
    return Status::Error(StatusCode::Unauthenticated, "InvalidUsernameOrPassword",
                         "The user name or the password is wrong.");
  }
  Finish(attempt, admittedAt, LoginOutcome::Succeeded);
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
