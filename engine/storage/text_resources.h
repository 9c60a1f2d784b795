// Text files that ship with the game: assets/<name>.txt, read whole with line endings kept. The
// assets directory is the environment variable SORTSMASH_ASSETS_DIR when it is set; otherwise the
// installed one beside the executable (../share/games/sortsmash/assets) when it exists; otherwise
// the build's SORTSMASH_ASSETS_DIR (the source tree's assets/).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TextResources {
 public:
  // nullopt, with a warning, for a missing resource or a refused name.
  static std::optional<std::string> Load(std::string_view name);
  // Letters, digits, '-', '_' and spaces: no separators and no dots.
  static bool IsValidName(std::string_view name);
  static std::filesystem::path AssetsDirectory();
  // A resource's lines. Splits at line feeds only: a carriage return stays in its line, a final
  // line feed leaves an empty last line.
  static std::vector<std::string> SplitLines(std::string_view text);
};

}  // namespace engine
