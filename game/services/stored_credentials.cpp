#include "game/services/stored_credentials.h"

#include <memory>
#include <optional>
#include <utility>

#include "engine/core/log.h"
#include "engine/storage/data_directory.h"
#include "engine/storage/player_prefs.h"
#include "platform/securestore/secure_store.h"

namespace game {
namespace {

using engine::PlayerPrefs;

std::shared_ptr<platform::SecureStore> Store() {
  auto store = platform::GetSecureStore();
  if (!store) {
    store = platform::MakeSecureStore(engine::DataDirectory::profile());
    platform::SetSecureStore(store);
  }
  return store;
}

std::optional<std::string> LegacyPassword() {
  if (!PlayerPrefs::HasKey(StoredCredentials::kLegacyPasswordKey)) return std::nullopt;
  return PlayerPrefs::GetString(StoredCredentials::kLegacyPasswordKey);
}

// Puts the password into the secure store and reports whether it is kept there beyond this run.
bool KeepSecurely(platform::SecureStore& store, const std::string& password) {
  if (!store.Set(StoredCredentials::kSecurePasswordKey, password)) return false;
  return store.persistent() && store.Get(StoredCredentials::kSecurePasswordKey) == password;
}

// The secure copy; an empty secure entry (the first start's) does not hide an earlier version's
// plain password, which moves only into a store that lasts.
std::optional<std::string> StoredPassword() {
  auto store = Store();
  std::optional<std::string> secure = store->Get(StoredCredentials::kSecurePasswordKey);
  std::optional<std::string> legacy = LegacyPassword();
  if (secure && !secure->empty()) {
    // A plain copy beside a lasting secure one is only a leftover in the clear.
    if (legacy && store->persistent()) PlayerPrefs::DeleteKey(StoredCredentials::kLegacyPasswordKey);
    return secure;
  }
  if (!legacy || legacy->empty()) return secure ? secure : legacy;
  if (KeepSecurely(*store, *legacy)) {
    PlayerPrefs::DeleteKey(StoredCredentials::kLegacyPasswordKey);
  } else {
    static bool warned = false;
    if (!std::exchange(warned, true))
      engine::Log::Warning("The saved password stays in the plain preferences: no secure store here lasts");
  }
  return legacy;
}

}  // namespace

void StoredCredentials::InitializeAtFirstStart() {
  if (PlayerPrefs::HasKey(kUsernameKey) || StoredPassword()) return;
  PlayerPrefs::SetString(kUsernameKey, "");
  Store()->Set(kSecurePasswordKey, "");
}

std::string StoredCredentials::Username() {
  return PlayerPrefs::GetString(kUsernameKey);
}

std::string StoredCredentials::Password() {
  return StoredPassword().value_or("");
}

void StoredCredentials::Save(const std::string& username, const std::string& password) {
  PlayerPrefs::SetString(kUsernameKey, username);
  bool lasting = KeepSecurely(*Store(), password);
  // An earlier version's plain copy goes once the new password is kept for good, or once it is
  // out of date; it stays while it is the only lasting copy of the password in use.
  if (auto legacy = LegacyPassword(); legacy && (lasting || *legacy != password))
    PlayerPrefs::DeleteKey(kLegacyPasswordKey);
}

void StoredCredentials::Clear() {
  PlayerPrefs::SetString(kUsernameKey, "");
  auto store = Store();
  if (!store->Remove(kSecurePasswordKey)) store->Set(kSecurePasswordKey, "");
  if (PlayerPrefs::HasKey(kLegacyPasswordKey)) PlayerPrefs::DeleteKey(kLegacyPasswordKey);
}

}  // namespace game
