// Where the account's credentials are kept between runs: the user name in the stored preference
// "username", the password (the account's device key) in the platform's secure store, never in
// plain preferences. A plain "password" preference left by earlier versions still counts: it is
// moved into a secure store that lasts, and stays where it is (the only lasting copy) while the
// secure store is memory for this run only.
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
  // The secure copy; else an earlier version's plain one, moved into a lasting secure store.
  static std::string Password();
  // After a successful login or registration.
  static void Save(const std::string& username, const std::string& password);
  // When the player logs out from the lobby: the name emptied, the password deleted everywhere.
  static void Clear();
};

}  // namespace game
