// The rules for what players send: user names, passwords, e-mail addresses, display names and
// device keys (the game-services sign-in's and an account's). Each returns an empty Status when the value is
// fine, else the API's code and text.
#pragma once

#include <string>

#include "base/status.h"

namespace server {

inline constexpr int kUsernameMin = 3, kUsernameMax = 20;
inline constexpr int kPasswordMin = 6, kPasswordMax = 100;
inline constexpr int kEmailMax = 254;
inline constexpr int kDeviceKeyMin = 16, kDeviceKeyMax = 256;

base::Status ValidateUsername(const std::string& username);  // InvalidUsername
base::Status ValidatePassword(const std::string& password);  // InvalidPassword
base::Status ValidateEmail(const std::string& email);        // InvalidEmailAddress
base::Status ValidateDisplayName(const std::string& name);   // InvalidParams, same rules as a user name
base::Status ValidateDeviceKey(const std::string& key);      // InvalidParams
// An account's device key: 64 hex digits, 256 random bits made by the game. InvalidParams.
base::Status ValidateAccountDeviceKey(const std::string& key);
base::Status ValidateLeaderboardId(const std::string& id);  // InvalidParams

size_t Utf8Length(const std::string& text);  // code points; invalid bytes count one each

}  // namespace server
