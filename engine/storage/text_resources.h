// Text files that ship with the game: assets/<name>.txt, read whole with line endings kept. The
// assets directory is the build's SORTSMASH_ASSETS_DIR unless the environment variable
// SORTSMASH_ASSETS_DIR names another one.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class TextResources {
 public:
  // nullopt, with a warning, for a missing resource or a refused name.
  static std::optional<std::string> Load(std::string_view name);
  // Letters, digits, '-', '_' and spaces: no separators and no dots.
  static bool IsValidName(std::string_view name);
  static std::filesystem::path AssetsDirectory();
};

}  // namespace engine
