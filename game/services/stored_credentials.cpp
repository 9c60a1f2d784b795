#include "game/services/stored_credentials.h"

#include <memory>
#include <optional>

#include "engine/storage/data_directory.h"
#include "engine/storage/player_prefs.h"
#include "platform/securestore/secure_store.h"

namespace game {
namespace {

std::shared_ptr<platform::SecureStore> Store() {
  auto store = platform::GetSecureStore();
  if (!store) {
    store = platform::MakeSecureStore(engine::DataDirectory::profile());
    platform::SetSecureStore(store);
  }
  return store;
}

// The secure copy, after moving a plain one from an earlier version into it.
std::optional<std::string> SecurePassword() {
  auto store = Store();
  if (auto password = store->Get(StoredCredentials::kSecurePasswordKey)) return password;
  if (!engine::PlayerPrefs::HasKey(StoredCredentials::kLegacyPasswordKey)) return std::nullopt;
  std::string legacy = engine::PlayerPrefs::GetString(StoredCredentials::kLegacyPasswordKey);
  // The plain copy goes only once the secure one is in place, so a failed move loses nothing.
  if (store->Set(StoredCredentials::kSecurePasswordKey, legacy))
    engine::PlayerPrefs::DeleteKey(StoredCredentials::kLegacyPasswordKey);
  return legacy;
}

}  // namespace

void StoredCredentials::InitializeAtFirstStart() {
  if (engine::PlayerPrefs::HasKey(kUsernameKey) || SecurePassword()) return;
  engine::PlayerPrefs::SetString(kUsernameKey, "");
  Store()->Set(kSecurePasswordKey, "");
}

std::string StoredCredentials::Username() {
  return engine::PlayerPrefs::GetString(kUsernameKey);
}

std::string StoredCredentials::Password() {
  return SecurePassword().value_or("");
}

void StoredCredentials::Save(const std::string& username, const std::string& password) {
  engine::PlayerPrefs::SetString(kUsernameKey, username);
  Store()->Set(kSecurePasswordKey, password);
  if (engine::PlayerPrefs::HasKey(kLegacyPasswordKey)) engine::PlayerPrefs::DeleteKey(kLegacyPasswordKey);
}

void StoredCredentials::Clear() {
  Save("", "");
}

}  // namespace game
