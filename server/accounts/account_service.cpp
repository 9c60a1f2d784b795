/*
 * Registers accounts, checks logins, and issues and ends session tickets. Password logins pass the
 * throttle first and then a worker pool that does the hashing; each admission is closed by one
 * Finish, which may set waiting logins going. Game-services players sign in with a device key, get
 * a short identity token, and exchange it once for an account session, creating or linking the
 * account on the way. Registration and both logins answer through their done callback, which may
 * run before the starting call returns or later from a pool job.
 */
#include "server/accounts/account_service.h"

#include <sodium.h>

#include <deque>
#include <iterator>
#include <memory>
#include <optional>

#include "base/secret_text.h"
#include "server/accounts/identity_token.h"
#include "server/log/server_log.h"

namespace server {

using base::RandomHex;
using base::SecretDigest;

namespace {

base::Status TooMany(int64_t wait) {
  base::Status s =
      base::Status::Error(base::StatusCode::ResourceExhausted, "TooManyRequests",
                          "Too many failed logins; try again in " + std::to_string(wait) + " seconds.");
  s.retryAfterSeconds = static_cast<int>(wait);
  return s;
}

// Accounts of game-services players need an address of their own (addresses are unique), and it
// must hold nothing that opens anything: the account's own ID, at a domain that never delivers.
std::string PlaceholderEmail(const std::string& accountPlayerId) {
  return accountPlayerId + "@players.invalid";
}

base::Status NameTaken() {
  return base::Status::Error(
      base::StatusCode::AlreadyExists, "UsernameNotAvailable",
      "That user name is taken by another account; sign in with another display name.");
}

}  // namespace

AccountService::AccountService(Store& store, const PasswordHasher& hasher, HashWorkerPool& pool,
                               LoginThrottle& throttle, ServerKeys keys, std::function<int64_t()> nowSeconds,
                               std::shared_ptr<EndedTickets> endedTickets)
    : store_(store),
      hasher_(hasher),
      pool_(pool),
      throttle_(throttle),
      keys_(std::move(keys)),
      now_(std::move(nowSeconds)),
      endedTickets_(std::move(endedTickets)) {}

// The shared answer for work that could not be taken on or completed just now; callers are told to
// come back after one second.
base::Status AccountService::Busy() const {
  base::Status s = base::Status::Error(base::StatusCode::Unavailable, "ServiceBusy",
                                       "The server is busy; try again shortly.");
  s.retryAfterSeconds = 1;
  return s;
}

// An Account ticket is a signed token that carries the player ID, user name and expiry; the other
// kind is plain random hex. The store receives only the ticket's digest. Password logins pass
// their admission time as `now`, so the lifetime counts from admission and not from the end of the
// hash check.
base::StatusOr<std::string> AccountService::NewSession(const std::string& playerId, SessionKind kind,
                                                       int64_t now, const std::string& deviceId,
                                                       const std::string& username) {
  std::string ticket =
      kind == SessionKind::Account
          ? IssueSignedToken(keys_.signInKey, kSessionTicketKind, {playerId, username, now + kSessionSeconds})
          : RandomHex(32);
  if (base::Status s =
          store_.CreateSession(SecretDigest(ticket), playerId, kind, now + kSessionSeconds, deviceId);
      !s.ok())
    return s;
  return ticket;
}

// The store reports which sessions it ended. Account tickets among them are also put on the ended
// list, because their signature would still verify until the expiry they carry. Without a list (a
// null pointer) only the store knows of the ending.
base::Status AccountService::EndSessions(const std::string& tokenHash, const std::string& deviceId) {
  auto ended = store_.EndSessions(tokenHash, deviceId);
  if (!ended.ok()) return ended.status();
  if (endedTickets_)
    for (const EndedSession& session : ended.value())
      if (session.kind == SessionKind::Account) endedTickets_->Add(session.tokenHash, session.expiresAt);
  return base::Status::Ok();
}

// `done` is copied into the job, not moved, because it is still needed here when the pool refuses
// the job.
void AccountService::Register(std::string titleId, std::string username, std::string password,
                              std::string email, std::function<void(base::StatusOr<RegisterResult>)> done) {
  bool queued = pool_.Submit([this, titleId = std::move(titleId), username = std::move(username),
                              password = std::move(password), email = std::move(email),
                              done] { done(CreateAccount(titleId, username, password, email)); });
  if (!queued) done(Busy());
}

// Runs as a pool job because of the hash. It does not look the name or e-mail up first: the store
// settles two registrations racing for the same one, and the kind of conflict it reports picks the
// answer.
base::StatusOr<RegisterResult> AccountService::CreateAccount(const std::string& titleId,
                                                             const std::string& username,
                                                             const std::string& password,
                                                             const std::string& email) {
  // Earlier games registered with the player ID as the password; that ID is public.
  auto isPlayerId = store_.IsGameServicesPlayer(password);
  if (!isPlayerId.ok()) return isPlayerId.status();
  if (isPlayerId.value())
    return base::Status::Error(base::StatusCode::InvalidArgument, "InvalidPassword",
                               "A game-services player ID is public and cannot be a password.");
  std::optional<std::string> hash = hasher_.Hash(password);
  if (!hash) return Busy();  // libsodium could not get the memory
  // The last two fields, the game-services player and the device key digest, stay empty, so
  // CheckCredential goes by the password hash for this account.
  NewAccount account{RandomHex(8), titleId, username, email, *hash, now_(), "", ""};
  base::Status s = store_.CreateAccount(account);
  if (s.code == base::StatusCode::AlreadyExists) {
    if (s.apiCode == kConflictEmail)
      return base::Status::Error(base::StatusCode::AlreadyExists, "EmailAddressNotAvailable",
                                 "That e-mail address is already in use.");
    if (s.apiCode == kConflictUsername)
      return base::Status::Error(base::StatusCode::AlreadyExists, "UsernameNotAvailable",
                                 "That user name is taken.");
    // A conflict on neither the e-mail nor the user name is nothing the caller could correct by
    // choosing other input.
    return base::Status::Error(base::StatusCode::Internal, "InternalError",
                               "The server could not complete the request.");
  }
  if (!s.ok()) return s;
  ++registrations_;
  return RegisterResult{account.playerId, account.username};
}

// Held by shared pointer because it outlives the Login call: the throttle's retry and the pool job
// each keep a copy.
struct AccountService::LoginAttempt {
  std::string titleId, username, password, address;
  std::function<void(base::StatusOr<LoginResult>)> done;
};

void AccountService::Login(std::string titleId, std::string username, std::string password,
                           std::string address, std::function<void(base::StatusOr<LoginResult>)> done) {
  TryLogin(std::make_shared<LoginAttempt>(LoginAttempt{
      std::move(titleId), std::move(username), std::move(password), std::move(address), std::move(done)}));
}

// May run several times for one attempt. A waiting login is called again from the top, with a
// fresh time and a new request for admission. The time given to Admit travels on to Finish as
// `admittedAt`.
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
    case Admission::Refused:
      // The address and the name asked for, never the password.
      LogEvent(base::LogLevel::Warning, "login_throttled",
               {{"address", attempt->address},
                {"user", attempt->username},
                {"retry_after_s", admission.retryAfterSeconds}});
      return attempt->done(TooMany(admission.retryAfterSeconds));
    case Admission::Admitted:
      break;
  }
  // From here on the job owns the answer: CheckPassword closes the admission before `done` is
  // called with its result.
  bool queued = pool_.Submit([this, attempt, now] { attempt->done(CheckPassword(*attempt, now)); });
  if (!queued) {
    // An admitted login that never reaches the pool must still be finished, or its admission would
    // stay open and hold back those waiting on it. No password was compared, hence NotChecked.
    Finish(attempt->username, attempt->address, now, LoginOutcome::NotChecked);
    attempt->done(Busy());
  }
}

// Closes one admission and runs the logins the throttle releases for it. The outermost call on a
// thread owns the queue and nested calls only append to it. Say this call releases B and C, and
// the pool refuses B, whose own Finish releases D: the queue goes from B, C to C, D, and all three
// run from this one loop.
void AccountService::Finish(const std::string& username, const std::string& address, int64_t admittedAt,
                            LoginOutcome outcome) {
  // Logins let in by this one run here, one after another: run from inside Finish, each could
  // end in another Finish and nest as deep as there are waiting logins.
  thread_local std::deque<std::function<void()>>* running = nullptr;
  auto released = throttle_.Finish(username, address, admittedAt, outcome);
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
  // Cleared before the queue goes out of scope; a later Finish on this thread would otherwise
  // append to a destroyed deque.
  running = nullptr;
}

// A device key digest takes precedence: an account that has one is never checked against its
// password hash. An error status means the store failed, while false means the credential does not
// match, and CheckPassword finishes the two with different outcomes.
base::StatusOr<bool> AccountService::CheckCredential(const std::optional<AccountRecord>& account,
                                                     const std::string& password) {
  if (account && !account->deviceKeyHash.empty()) {
    // A device key is 256 random bits: a keyed digest is as safe as a slow hash, and costs nothing.
    std::string digest = DeviceKeyDigest(keys_, password);
    // The sizes are compared first because sodium_memcmp reads the same number of bytes from both
    // sides.
    return digest.size() == account->deviceKeyHash.size() &&
           sodium_memcmp(digest.data(), account->deviceKeyHash.data(), digest.size()) == 0;
  }
  if (account && !account->passwordHash.empty()) {
    // Accounts that earlier games made with the public player ID as the password open only
    // through the identity token now.
    auto isPlayerId = store_.IsGameServicesPlayer(password);
    if (!isPlayerId.ok()) return isPlayerId.status();
    if (isPlayerId.value()) return false;
    ++passwordChecks_;
    return hasher_.Verify(account->passwordHash, password);
  }
  // No such account, or one with no password: as slow as a wrong password.
  ++passwordChecks_;
  hasher_.VerifyDummy(password);
  return false;
}

// Runs on the pool with the admission open, and every path closes it exactly once. Store errors
// finish as NotChecked, not Failed, since they say nothing about the password.
base::StatusOr<LoginResult> AccountService::CheckPassword(const LoginAttempt& attempt, int64_t admittedAt) {
  auto found = store_.FindAccount(attempt.titleId, attempt.username);
  if (!found.ok()) {
    Finish(attempt.username, attempt.address, admittedAt, LoginOutcome::NotChecked);
    return found.status();
  }
  auto match = CheckCredential(found.value(), attempt.password);
  if (!match.ok()) {
    Finish(attempt.username, attempt.address, admittedAt, LoginOutcome::NotChecked);
    return match.status();
  }
  if (!match.value()) {
    ++loginFailures_;
    Finish(attempt.username, attempt.address, admittedAt, LoginOutcome::Failed);  // it stays counted
    // The log tells a wrong password from an unknown name, but the caller gets one answer for
    // both, so that it does not reveal which names exist.
    LogEvent(base::LogLevel::Warning, "login_failed",
             {{"address", attempt.address},
              {"user", attempt.username},
              {"reason", found.value() ? "wrong_password" : "unknown_user"}});
    return base::Status::Error(base::StatusCode::Unauthenticated, "InvalidUsernameOrPassword",
                               "The user name or the password is wrong.");
  }
  Finish(attempt.username, attempt.address, admittedAt, LoginOutcome::Succeeded);
  // The record is present here: CheckCredential returns true only for an existing account.
  const AccountRecord& account = *found.value();
  // The linked game-services player ID serves as the session's device ID, so a later SignIn of
  // that player ends this session too. It is empty for an account without a link.
  auto ticket = NewSession(account.playerId, SessionKind::Account, admittedAt, account.gameServicesPlayerId,
                           account.username);
  if (!ticket.ok()) return ticket.status();
  ++loginSuccesses_;
  return LoginResult{account.playerId, ticket.value()};
}

// Works on the caller's thread, with neither throttle nor pool, as a device key needs only a
// digest. The move to the keyed digest has to come before the lookup, which goes by that digest
// alone.
base::StatusOr<SignInResult> AccountService::SignIn(const std::string& deviceKey,
                                                    const std::string& displayName) {
  int64_t now = now_();
  std::string digest = DeviceKeyDigest(keys_, deviceKey);
  // Players from before keyed digests are found under the plain one and moved over.
  if (base::Status s = store_.ReplaceDeviceKeyHash(SecretDigest(deviceKey), digest); !s.ok()) return s;
  auto player = store_.SignInDevice(digest, RandomHex(16), displayName, now);
  if (!player.ok()) return player.status();
  // A new sign-in is the device starting over: whatever it was given before stops working.
  if (base::Status ended = EndSessions("", player->playerId); !ended.ok()) return ended;
  // Created after the ending above, which goes by the same player ID and would otherwise end this
  // session as well.
  auto token = NewSession(player->playerId, SessionKind::GameServices, now, player->playerId);
  if (!token.ok()) return token.status();
  std::string identity = IssueIdentityToken(
      keys_.signInKey, IdentityClaims{player->playerId, player->displayName, now + kIdentityTokenSeconds});
  return SignInResult{player->playerId, player->displayName, token.value(), identity};
}

// The session is looked up before it is ended because its device ID is needed: the ending covers
// that device's sessions, not just the token presented. An empty, unknown or expired token gets
// the same answer.
base::Status AccountService::Logout(const std::string& token) {
  base::Status unauthorized = base::Status::Error(base::StatusCode::Unauthenticated, "Unauthorized",
                                                  "That session is unknown, expired or already ended.");
  if (token.empty()) return unauthorized;
  std::string digest = SecretDigest(token);
  auto session = store_.FindSession(digest, now_());
  if (!session.ok()) return session.status();
  if (!session.value()) return unauthorized;
  return EndSessions(digest, session.value()->deviceId);
}

// Keeps the verified claims and the device key's digest, not the identity token or the key itself.
// The token is already spent by then, so retries must go through TryGameServicesLogin;
// LoginWithGameServices would refuse it as used.
struct AccountService::GameServicesAttempt {
  std::string titleId, address, keyDigest;
  IdentityClaims claims;
  std::function<void(base::StatusOr<GameServicesLoginResult>)> done;
};

// Verifies the identity token, spends it, and only then looks for an account. Any later failure, a
// busy server included, therefore costs the token, and the client has to sign in again for a new
// one.
void AccountService::LoginWithGameServices(
    std::string titleId, std::string identityToken, std::string deviceKey, std::string address,
    std::function<void(base::StatusOr<GameServicesLoginResult>)> done) {
  auto claims = VerifyIdentityToken(keys_.signInKey, identityToken, now_());
  if (!claims)
    return done(
        base::Status::Error(base::StatusCode::Unauthenticated, "Unauthorized",
                            "The game-services sign-in is missing, altered or expired; sign in again."));
  // Spent before anything else is looked at, so that one token never opens the account twice,
  // not even when two uses arrive together at two server processes.
  auto firstUse = store_.SpendToken(SecretDigest(identityToken), claims->expiresAt);
  if (!firstUse.ok()) return done(firstUse.status());
  if (!firstUse.value())
    return done(base::Status::Error(base::StatusCode::Unauthenticated, "Unauthorized",
                                    "That game-services sign-in was used already; sign in again."));
  TryGameServicesLogin(std::make_shared<GameServicesAttempt>(GameServicesAttempt{
                           std::move(titleId), std::move(address), DeviceKeyDigest(keys_, deviceKey),
                           std::move(*claims), std::move(done)}),
                       0);
}

// Looks for an account in a fixed order: one already linked to this player, then one that bears
// the display name, and failing both it creates one. Other logins may change the store between
// these steps, so a lost race leads to another pass instead of an error.
void AccountService::TryGameServicesLogin(std::shared_ptr<GameServicesAttempt> attempt, int pass) {
  // Both refer into the attempt, which the by-value pointer keeps alive for the whole call.
  const IdentityClaims& claims = attempt->claims;
  auto& done = attempt->done;
  int64_t now = now_();
  // The pass number comes in from outside so that retries continue the count. If LinkByName loses
  // a race on pass 0 it calls back with 1; if it loses again it calls with 2, the loop is skipped
  // and the answer is Busy.
  for (; pass < 2; ++pass) {
    auto linked = store_.FindAccountByGameServicesPlayer(attempt->titleId, claims.playerId);
    if (!linked.ok()) return done(linked.status());
    if (const auto& account = linked.value()) {
      // An account already linked is linked again, with the digest of the device key this login
      // brought, which may differ from the stored one.
      base::Status s = store_.LinkAccount(account->playerId, claims.playerId, attempt->keyDigest,
                                          PlaceholderEmail(account->playerId));
      // NotFound means the account went away between the lookup and this call, so the client is
      // asked to try again.
      if (!s.ok()) return done(s.code == base::StatusCode::NotFound ? Busy() : s);
      auto ticket =
          NewSession(account->playerId, SessionKind::Account, now, claims.playerId, account->username);
      if (!ticket.ok()) return done(ticket.status());
      ++loginSuccesses_;
      return done(GameServicesLoginResult{account->playerId, account->username, ticket.value(), false});
    }
    auto named = store_.FindAccount(attempt->titleId, claims.displayName);
    if (!named.ok()) return done(named.status());
    // A matching name alone proves nothing, since the display name is the player's own choice. An
    // account linked to another player or without a password hash is refused at once; the others
    // have to pass LinkByName.
    if (const auto& account = named.value()) {
      if (account->gameServicesPlayerId == claims.playerId) continue;  // made by a first use racing this one
      // Linked on first use only when earlier games made it from this very identity.
      if (!account->gameServicesPlayerId.empty() || account->passwordHash.empty()) return done(NameTaken());
      // The check costs a hash, so it is admitted and counted like a login of that name first.
      Admission admission = throttle_.Admit(account->username, attempt->address, now,
                                            [this, attempt, pass] { TryGameServicesLogin(attempt, pass); });
      switch (admission.kind) {
        case Admission::Waiting:
          // The retry keeps its pass number but repeats both lookups, as the login it waited for
          // may have changed the account.
          return;  // run again when a login of the same name or address ends
        case Admission::Full:
          return done(Busy());
        case Admission::Refused:
          return done(TooMany(admission.retryAfterSeconds));
        case Admission::Admitted:
          break;
      }
      // The job takes its own copy of the record, because the lookup result is gone by the time it
      // runs. `mutable` lets it move that copy on.
      bool queued = pool_.Submit([this, attempt, pass, record = *account, now]() mutable {
        LinkByName(attempt, pass, std::move(record), now);
      });
      if (!queued) {
        Finish(account->username, attempt->address, now, LoginOutcome::NotChecked);
        done(Busy());
      }
      return;
    }
    // With no password hash, this account opens by its device key digest or through an identity
    // token.
    NewAccount account{RandomHex(8), attempt->titleId, claims.displayName, "", "",
                       now,          claims.playerId,  attempt->keyDigest};
    account.email = PlaceholderEmail(account.playerId);
    base::Status s = store_.CreateAccount(account);
    // Someone took the name or the identity since the lookups above; the next pass finds out
    // which.
    if (s.code == base::StatusCode::AlreadyExists) continue;
    if (!s.ok()) return done(s);
    ++registrations_;
    auto ticket = NewSession(account.playerId, SessionKind::Account, now, claims.playerId, account.username);
    if (!ticket.ok()) return done(ticket.status());
    ++loginSuccesses_;
    // The last field tells the client that the account is new; the paths that link an existing one
    // send false.
    return done(GameServicesLoginResult{account.playerId, account.username, ticket.value(), true});
  }
  // Reached when the passes are used up, each lost to a concurrent change.
  done(Busy());
}

// Runs on the pool with the admission open. The account belongs to this player if its password is
// the player ID from the verified claims, as earlier games set it; otherwise the name counts as
// taken.
void AccountService::LinkByName(std::shared_ptr<GameServicesAttempt> attempt, int pass, AccountRecord account,
                                int64_t admittedAt) {
  const IdentityClaims& claims = attempt->claims;
  ++passwordChecks_;
  if (!hasher_.Verify(account.passwordHash, claims.playerId)) {
    Finish(account.username, attempt->address, admittedAt, LoginOutcome::Failed);  // it stays counted
    return attempt->done(NameTaken());
  }
  // Finished before linking, since the retry below may ask for admission under the same name and
  // could otherwise end up waiting for itself.
  Finish(account.username, attempt->address, admittedAt, LoginOutcome::Succeeded);
  base::Status s = store_.LinkAccount(account.playerId, claims.playerId, attempt->keyDigest,
                                      PlaceholderEmail(account.playerId));
  // The account was changed or removed while the hash ran, so the search starts over with the next
  // pass.
  if (s.code == base::StatusCode::AlreadyExists || s.code == base::StatusCode::NotFound)
    return TryGameServicesLogin(std::move(attempt), pass + 1);
  if (!s.ok()) return attempt->done(s);
  auto ticket =
      NewSession(account.playerId, SessionKind::Account, admittedAt, claims.playerId, account.username);
  if (!ticket.ok()) return attempt->done(ticket.status());
  ++loginSuccesses_;
  attempt->done(GameServicesLoginResult{account.playerId, account.username, ticket.value(), false});
}

}  // namespace server
