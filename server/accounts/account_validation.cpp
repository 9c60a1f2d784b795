/*
 * Checks the strings players send against fixed length and character rules, before the account
 * logic uses them. The public functions are stateless and share the small helpers at the top: user
 * names and display names pass one shape test, while e-mail addresses are split at the '@' and
 * their domain is checked label by label. Each check stops at the first broken rule and gives one
 * error for the whole field.
 */
#include "server/accounts/account_validation.h"

#include <algorithm>

namespace server {
namespace {
// Spelled-out ranges keep the answer independent of the locale, and bytes above 127 are simply
// refused, where std::isalnum must not be given a negative char.
bool IsAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool IsNameChar(char c) {
  return IsAsciiAlnum(c) || c == '_' || c == '-' || c == '.';
}

base::Status Invalid(const char* code, std::string message) {
  return base::Status::Error(base::StatusCode::InvalidArgument, code, std::move(message));
}

// Counting bytes equals counting characters here, since each allowed character is one ASCII byte.
bool IsNameShaped(const std::string& name) {
  return static_cast<int>(name.size()) >= kUsernameMin && static_cast<int>(name.size()) <= kUsernameMax &&
         std::all_of(name.begin(), name.end(), IsNameChar);
}

bool IsDomain(const std::string& domain) {
  if (domain.empty() || domain.find('.') == std::string::npos) return false;
  size_t start = 0;
  // The bound is <= so that a trailing dot yields one more, empty label: for "a." start reaches 2,
  // the size, and the name is refused. After a proper last label start is size + 1 and the loop
  // ends.
  while (start <= domain.size()) {
    size_t end = domain.find('.', start);
    if (end == std::string::npos) end = domain.size();
    std::string label = domain.substr(start, end - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    if (!std::all_of(label.begin(), label.end(), [](char c) { return IsAsciiAlnum(c) || c == '-'; }))
      return false;
    start = end + 1;
  }
  return true;
}
}  // namespace

size_t Utf8Length(const std::string& text) {
  size_t n = 0;
  // Skips UTF-8 continuation bytes (binary 10xxxxxx): "é" is C3 A9, of which only C3 counts,
  // giving 1.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

base::Status ValidateUsername(const std::string& username) {
  if (!IsNameShaped(username))
    return Invalid("InvalidUsername",
                   "User names are 3 to 20 characters: letters A-Z and a-z, digits, '_', '-' and '.'.");
  return base::Status::Ok();
}

base::Status ValidatePassword(const std::string& password) {
  size_t length = Utf8Length(password);
  if (length < static_cast<size_t>(kPasswordMin) || length > static_cast<size_t>(kPasswordMax))
    return Invalid("InvalidPassword", "Passwords are 6 to 100 characters.");
  return base::Status::Ok();
}

base::Status ValidateEmail(const std::string& email) {
  size_t at = email.find('@');
  // The test for npos must precede the search from at + 1. As an index, at is also the length of
  // the part before the '@', so 1 to 64 bounds that part.
  bool ok = !email.empty() && static_cast<int>(email.size()) <= kEmailMax && at != std::string::npos &&
            email.find('@', at + 1) == std::string::npos && at >= 1 && at <= 64;
  if (ok) {
    std::string local = email.substr(0, at);
    ok = std::all_of(local.begin(), local.end(),
                     [](char c) {
                       return IsAsciiAlnum(c) ||
                              std::string_view("!#$%&'*+/=?^_`{|}~.-").find(c) != std::string_view::npos;
                     }) &&
         local.front() != '.' && local.back() != '.' && IsDomain(email.substr(at + 1));
  }
  if (!ok) return Invalid("InvalidEmailAddress", "That is not an e-mail address, such as name@example.com.");
  return base::Status::Ok();
}

base::Status ValidateDisplayName(const std::string& name) {
  if (!IsNameShaped(name))
    return Invalid("InvalidParams",
                   "Display names are 3 to 20 characters: letters A-Z and a-z, digits, '_', '-' and '.'.");
  return base::Status::Ok();
}

base::Status ValidateDeviceKey(const std::string& key) {
  if (static_cast<int>(key.size()) < kDeviceKeyMin || static_cast<int>(key.size()) > kDeviceKeyMax)
    return Invalid("InvalidParams", "The device key must be 16 to 256 bytes.");
  return base::Status::Ok();
}

base::Status ValidateAccountDeviceKey(const std::string& key) {
  // Both letter cases pass, and the key is not normalised to one.
  bool hex = key.size() == 64 && std::all_of(key.begin(), key.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
             });
  if (!hex) return Invalid("InvalidParams", "An account's device key is 64 hex digits (256 random bits).");
  return base::Status::Ok();
}

base::Status ValidateLeaderboardId(const std::string& id) {
  if (id.empty() || id.size() > 64 || !std::all_of(id.begin(), id.end(), IsNameChar))
    return Invalid("InvalidParams",
                   "Leaderboard identifiers are 1 to 64 characters: letters, digits, '_', '-' and '.'.");
  return base::Status::Ok();
}

}  // namespace server
