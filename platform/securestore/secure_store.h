// The platform's secure credential storage: small secrets by key, such as the account password
// and the game-services device key. Nothing here is ever written to disk in the clear.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace platform {

class SecureStore {
 public:
  virtual ~SecureStore() = default;
  virtual std::optional<std::string> Get(const std::string& key) = 0;
  virtual bool Set(const std::string& key, const std::string& value) = 0;
  virtual bool Remove(const std::string& key) = 0;
  virtual bool persistent() const = 0;  // false: kept for this run only
};

// The desktop keyring (libsecret) when one answers; otherwise memory for the run, with a warning.
// `profile` keeps two profiles on one machine apart.
std::unique_ptr<SecureStore> MakeSecureStore(const std::string& profile);

// The store the game uses; set by the app (or a test) before the components wake.
std::shared_ptr<SecureStore> GetSecureStore();
void SetSecureStore(std::shared_ptr<SecureStore> store);

}  // namespace platform
