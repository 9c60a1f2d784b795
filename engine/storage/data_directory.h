// Where a player's files live: $XDG_DATA_HOME/sortsmash/<profile>/, by default
// ~/.local/share/sortsmash/default/. Two profiles on one machine are two players. Profile names are
// letters, digits, '-' and '_' only, so a name can never point outside the data directory.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class DataDirectory {
 public:
  static constexpr std::string_view kDefaultProfile = "default";

  static bool IsValidProfileName(std::string_view name);  // 1 to 64 of [A-Za-z0-9_-]

  // $XDG_DATA_HOME/sortsmash (a relative XDG_DATA_HOME is ignored, as XDG asks), else
  // $HOME/.local/share/sortsmash.
  static std::filesystem::path BaseDirectory();
  // The directory of `profile`, or nullopt (with a warning) for a refused name.
  static std::optional<std::filesystem::path> ForProfile(std::string_view profile);

  // Chooses the current profile; a refused name logs a warning and keeps the current one.
  static bool SetProfile(std::string_view profile);
  static std::string profile();
  static std::filesystem::path Path();  // the current profile's directory (not created)
  // Creates the current profile's directory (owner-only) and returns it; nullopt with a warning
  // when that fails.
  static std::optional<std::filesystem::path> Ensure();

  // Test hook: a base directory used instead of the XDG one (nullopt to go back).
  static void SetBaseOverride(std::optional<std::filesystem::path> base);
};

}  // namespace engine
