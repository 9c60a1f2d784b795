#include "server/accounts/account_service.h"

#include <sodium.h>

#include <optional>

#include "protocol/secret_text.h"
#include "server/accounts/identity_token.h"

namespace server {

using protocol::RandomHex;
using protocol::SecretDigest;

namespace {

Status TooMany(int64_t wait) {
  Status s = Status::Error(StatusCode::ResourceExhausted, "TooManyRequests",
                           "Too many failed logins; try again in " + std::to_string(wait) + " seconds.");
  s.retryAfterSeconds = static_cast<int>(wait);
  return s;
}

// Accounts of game-services players need an address of their own (addresses are unique), and it
// must hold nothing that opens anything: the account's own ID, at a domain that never delivers.
std::string PlaceholderEmail(const std::string& accountPlayerId) {
  return accountPlayerId + "@players.invalid";
}

Status NameTaken() {
  return Status::Error(StatusCode::AlreadyExists, "UsernameNotAvailable",
                       "That user name is taken by another account; sign in with another display name.");
}

}  // namespace

AccountService::AccountService(Store& store, const PasswordHasher& hasher, HashWorkerPool& pool,
                               LoginThrottle& throttle, ServerKeys keys, std::function<int64_t()> nowSeconds)
    : store_(store),
      hasher_(hasher),
      pool_(pool),
      throttle_(throttle),
      keys_(std::move(keys)),
      now_(std::move(nowSeconds)) {}

Status AccountService::Busy() const {
  Status s = Status::Error(StatusCode::Unavailable, "ServiceBusy", "The server is busy; try again shortly.");
  s.retryAfterSeconds = 1;
  return s;
}

StatusOr<std::string> AccountService::NewSession(const std::string& playerId, SessionKind kind, int64_t now) {
  std::string ticket = RandomHex(32);
  if (Status s = store_.CreateSession(SecretDigest(ticket), playerId, kind, now + kSessionSeconds); !s.ok())
    return s;
  return ticket;
}

StatusOr<RegisterResult> AccountService::Register(const std::string& titleId, const std::string& username,
                                                  const std::string& password, const std::string& email) {
  // Earlier games registered with the player ID as the password; that ID is public.
  auto isPlayerId = store_.IsGameServicesPlayer(password);
  if (!isPlayerId.ok()) return isPlayerId.status();
  if (isPlayerId.value())
    return Status::Error(StatusCode::InvalidArgument, "InvalidPassword",
                         "A game-services player ID is public and cannot be a password.");
  std::optional<std::string> hash;
  if (!pool_.Run([&] { hash = hasher_.Hash(password); })) return Busy();
  if (!hash) return Busy();  // libsodium could not get the memory
  NewAccount account{RandomHex(8), titleId, username, email, *hash, now_(), "", ""};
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

StatusOr<bool> AccountService::CheckCredential(const std::optional<AccountRecord>& account,
                                               const std::string& password) {
  if (account && !account->deviceKeyHash.empty()) {
    // A device key is 256 random bits: a keyed digest is as safe as a slow hash, and costs nothing.
    std::string digest = DeviceKeyDigest(keys_, password);
    return digest.size() == account->deviceKeyHash.size() &&
           sodium_memcmp(digest.data(), account->deviceKeyHash.data(), digest.size()) == 0;
  }
  if (account && !account->passwordHash.empty()) {
    // Accounts that earlier games made with the public player ID as the password open only
    // through the identity token now.
    auto isPlayerId = store_.IsGameServicesPlayer(password);
    if (!isPlayerId.ok()) return isPlayerId.status();
    if (isPlayerId.value()) return false;
    bool match = false;
    if (!pool_.Run([&] { match = hasher_.Verify(account->passwordHash, password); })) return Busy();
    return match;
  }
  // No such account, or one with no password: as slow as a wrong password.
  if (!pool_.Run([&] { hasher_.VerifyDummy(password); })) return Busy();
  return false;
}

StatusOr<LoginResult> AccountService::Login(const std::string& titleId, const std::string& username,
                                            const std::string& password, const std::string& address) {
  int64_t now = now_();
  if (int64_t wait = throttle_.RetryAfter(username, address, now); wait > 0) return TooMany(wait);
  auto found = store_.FindAccount(titleId, username);
  if (!found.ok()) return found.status();
  auto match = CheckCredential(found.value(), password);
  if (!match.ok()) return match.status();
  if (!match.value()) {
    throttle_.RecordFailure(username, address, now);
    ++loginFailures_;
    return Status::Error(StatusCode::Unauthenticated, "InvalidUsernameOrPassword",
                         "The user name or the password is wrong.");
  }
  throttle_.RecordSuccess(username);
  const AccountRecord& account = *found.value();
  auto ticket = NewSession(account.playerId, SessionKind::Account, now);
  if (!ticket.ok()) return ticket.status();
  ++loginSuccesses_;
  return LoginResult{account.playerId, ticket.value()};
}

StatusOr<SignInResult> AccountService::SignIn(const std::string& deviceKey, const std::string& displayName) {
  int64_t now = now_();
  std::string digest = DeviceKeyDigest(keys_, deviceKey);
  // Players from before keyed digests are found under the plain one and moved over.
  if (Status s = store_.ReplaceDeviceKeyHash(SecretDigest(deviceKey), digest); !s.ok()) return s;
  auto player = store_.SignInDevice(digest, RandomHex(16), displayName, now);
  if (!player.ok()) return player.status();
  auto token = NewSession(player->playerId, SessionKind::GameServices, now);
  if (!token.ok()) return token.status();
  std::string identity = IssueIdentityToken(
      keys_.signInKey, IdentityClaims{player->playerId, player->displayName, now + kIdentityTokenSeconds});
  return SignInResult{player->playerId, player->displayName, token.value(), identity};
}

StatusOr<GameServicesLoginResult> AccountService::LoginWithGameServices(const std::string& titleId,
                                                                        const std::string& identityToken,
                                                                        const std::string& deviceKey,
                                                                        const std::string& address) {
  int64_t now = now_();
  auto claims = VerifyIdentityToken(keys_.signInKey, identityToken, now);
  if (!claims)
    return Status::Error(StatusCode::Unauthenticated, "Unauthorized",
                         "The game-services sign-in is missing, altered or expired; sign in again.");
  std::string keyDigest = DeviceKeyDigest(keys_, deviceKey);
  auto opened = [&](const std::string& playerId, const std::string& username,
                    bool created) -> StatusOr<GameServicesLoginResult> {
    auto ticket = NewSession(playerId, SessionKind::Account, now);
    if (!ticket.ok()) return ticket.status();
    ++loginSuccesses_;
    return GameServicesLoginResult{playerId, username, ticket.value(), created};
  };
  // A second pass settles a race with another first use of the same player or name.
  for (int pass = 0; pass < 2; ++pass) {
    auto linked = store_.FindAccountByGameServicesPlayer(titleId, claims->playerId);
    if (!linked.ok()) return linked.status();
    if (const auto& account = linked.value()) {
      Status s = store_.LinkAccount(account->playerId, claims->playerId, keyDigest,
                                    PlaceholderEmail(account->playerId));
      if (!s.ok()) return s.code == StatusCode::NotFound ? Busy() : s;
      return opened(account->playerId, account->username, false);
    }
    auto named = store_.FindAccount(titleId, claims->displayName);
    if (!named.ok()) return named.status();
    if (const auto& account = named.value()) {
      if (account->gameServicesPlayerId == claims->playerId) continue;  // made by a first use racing this one
      // Linked on first use only when earlier games made it from this very identity.
      if (!account->gameServicesPlayerId.empty() || account->passwordHash.empty()) return NameTaken();
      if (int64_t wait = throttle_.RetryAfter(account->username, address, now); wait > 0)
        return TooMany(wait);
      bool madeFromThisIdentity = false;
      if (!pool_.Run([&] { madeFromThisIdentity = hasher_.Verify(account->passwordHash, claims->playerId); }))
        return Busy();
      if (!madeFromThisIdentity) {
        throttle_.RecordFailure(account->username, address, now);
        return NameTaken();
      }
      Status s = store_.LinkAccount(account->playerId, claims->playerId, keyDigest,
                                    PlaceholderEmail(account->playerId));
      if (s.code == StatusCode::AlreadyExists || s.code == StatusCode::NotFound) continue;
      if (!s.ok()) return s;
      return opened(account->playerId, account->username, false);
    }
    NewAccount account{RandomHex(8), titleId, claims->displayName, "", "", now, claims->playerId, keyDigest};
    account.email = PlaceholderEmail(account.playerId);
    Status s = store_.CreateAccount(account);
    if (s.code == StatusCode::AlreadyExists) continue;
    if (!s.ok()) return s;
    ++registrations_;
    return opened(account.playerId, account.username, true);
  }
  return Busy();
}

}  // namespace server
