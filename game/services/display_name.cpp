/*
 * Stores the player's name, explains why a name breaks the rules, and makes suggestions that are
 * filtered through that same check.
 */
#include "game/services/display_name.h"

#include <algorithm>
#include <vector>

#include "engine/core/random.h"
#include "engine/storage/player_prefs.h"
#include "engine/storage/text_resources.h"

namespace game {

namespace {

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.';
}

}  // namespace

std::string DisplayName::Stored() {
  return engine::PlayerPrefs::GetString(kKey, "");
}

void DisplayName::Store(const std::string& name) {
  engine::PlayerPrefs::SetString(kKey, name);
}

std::string DisplayName::Problem(const std::string& name) {
  // Counts bytes, so a UTF-8 letter outside ASCII adds more than one; the character test below
  // rejects such letters anyway.
  const int length = static_cast<int>(name.size());
  if (length == 0) return "Type a name: " + std::string(kRules);
  if (length < kMinLength) return "Too short: " + std::string(kRules);
  if (length > kMaxLength) return "Too long: " + std::string(kRules);
  if (!std::all_of(name.begin(), name.end(), IsNameChar)) return "Only " + std::string(kRules);
  return "";
}

std::string DisplayName::Suggestion() {
  std::vector<std::string> nouns;
  if (auto text = engine::TextResources::Load("NounWords")) nouns = engine::TextResources::SplitLines(*text);
  std::vector<std::string> usable;
  for (std::string& noun : nouns) {
    while (!noun.empty() && (noun.back() == '\r' || noun.back() == ' ')) noun.pop_back();
    if (Problem(noun + "00").empty()) usable.push_back(noun);
  }
  const std::string noun =
      usable.empty() ? "Player" : usable[engine::Random::Range(0, static_cast<int>(usable.size()))];
  // The upper bound is exclusive, as in the index above, so this gives 10 to 99, always two
  // digits.
  const int digits = engine::Random::Range(10, 100);
  return noun + std::to_string(digits);
}

}  // namespace game
