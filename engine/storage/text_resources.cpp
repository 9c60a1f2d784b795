/*
 * Finds a named text in the assets directory and returns its bytes, and cuts a text into lines on
 * request. A load checks the name first, because it becomes part of a path, then works out the
 * directory and has AtomicFile read the file. Only the installed directory is remembered between
 * calls; each load reads the file again.
 */
#include "engine/storage/text_resources.h"

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/storage/atomic_file.h"

#ifndef SORTSMASH_ASSETS_DIR
#define SORTSMASH_ASSETS_DIR "assets"
#endif
#ifndef SORTSMASH_ASSETS_FROM_EXE
#define SORTSMASH_ASSETS_FROM_EXE "../share/games/sortsmash/assets"
#endif

namespace engine {

bool TextResources::IsValidName(std::string_view name) {
  if (name.empty() || name.size() > 128) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '_' || c == ' ';
    if (!ok) return false;
  }
  return true;
}

std::filesystem::path TextResources::AssetsDirectory() {
  // Looked up on every call, so a change counts from the next load; an empty value is treated as
  // unset.
  if (const char* dir = std::getenv("SORTSMASH_ASSETS_DIR"); dir && *dir) return dir;
  // An installed game finds them beside itself (/usr/games -> /usr/share/games/sortsmash/assets),
  // wherever the package was unpacked; a game run from its build tree has none there.
  static const std::filesystem::path installed = [] {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::filesystem::path();
    // Resolves the ".." in the path's text alone: /usr/games/../share becomes /usr/share.
    std::filesystem::path dir = (exe.parent_path() / SORTSMASH_ASSETS_FROM_EXE).lexically_normal();
    return std::filesystem::is_directory(dir, error) ? dir : std::filesystem::path();
  }();
  if (!installed.empty()) return installed;
  return SORTSMASH_ASSETS_DIR;
}

std::optional<std::string> TextResources::Load(std::string_view name) {
  if (!IsValidName(name)) {
    Log::Warning("Text resource name refused: \"" + std::string(name) + "\"");
    return std::nullopt;
  }
  std::filesystem::path file = AssetsDirectory() / (std::string(name) + ".txt");
  std::optional<std::string> text = AtomicFile::Read(file);
  if (!text) Log::Warning("Text resource \"" + std::string(name) + "\" not found at " + file.string());
  return text;
}

std::vector<std::string> TextResources::SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The last pass adds whatever follows the final line feed, so "a\nb\n" gives "a", "b" and "",
  // and an empty text gives one empty line.
  for (;;) {
    size_t end = text.find('\n', start);
    lines.emplace_back(
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return lines;
    start = end + 1;
  }
}

}  // namespace engine
