// Where the account's credentials are kept between runs: the user name in the stored preference
// "username", the password in the platform's secure store (never in plain preferences). A plain
// "password" preference left by earlier versions is moved into the secure store and deleted.
#pragma once

#include <string>

namespace game {

class StoredCredentials {
 public:
  static constexpr const char* kUsernameKey = "username";
  static constexpr const char* kLegacyPasswordKey = "password";
  static constexpr const char* kSecurePasswordKey = "account-password";

  // At the first start (neither a user name nor a password stored): an empty name and password.
  static void InitializeAtFirstStart();
  static std::string Username();
  static std::string Password();  // moves an earlier version's plain password into the secure store
  // After a successful login or registration.
  static void Save(const std::string& username, const std::string& password);
  // When the player logs out from the lobby.
  static void Clear();
};

}  // namespace game
