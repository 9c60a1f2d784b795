// The name a player goes by: picked at the first multiplayer sign-in and kept in the profile's
// preferences (key "displayName"). The game-services sign-in sends it, the account made from that
// sign-in takes it as its user name, and the rooms show it. It follows the account service's
// user-name rules, which the game checks before sending it.
#pragma once

#include <string>

namespace game {

class DisplayName {
 public:
  static constexpr const char* kKey = "displayName";
  static constexpr int kMinLength = 3, kMaxLength = 20;
  static constexpr const char* kRules = "3 to 20 letters A-Z, digits, '_', '-' or '.'";

  // The name kept in the profile; empty before the player has picked one.
  static std::string Stored();
  static void Store(const std::string& name);
  // Why `name` cannot be used, in the player's words; empty when it can.
  static std::string Problem(const std::string& name);
  // A name to offer in the field: one of the game's nouns and two digits, such as "Bottle27".
  static std::string Suggestion();
};

}  // namespace game
