// The game's and the server's configuration values, in three layers, later ones winning: the
// defaults in assets/settings.json, the player's settings.json in the data directory, and
// overrides set in code or with --set key=value on the command line. Both files are flat JSON
// objects. docs/settings.md lists the keys.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class Settings {
 public:
  static Settings& Instance();

  // Loads the defaults from the assets directory and the user file from the data directory;
  // a missing user file is fine, a damaged one is ignored with a warning. Keeps overrides.
  void Load();
  void LoadFrom(const std::filesystem::path& defaultsFile,
                const std::optional<std::filesystem::path>& userFile);
  void Reset();  // forget every layer (tests)

  void Set(std::string_view key, std::string_view value);  // an override
  // Applies "key=value"; returns the error text for a malformed one (nullopt when applied).
  std::optional<std::string> ParseOverride(std::string_view keyEqualsValue);
  // Applies every "--set key=value" (or "--set=key=value") in the arguments; returns the errors.
  std::vector<std::string> ApplyCommandLine(int argc, const char* const* argv);

  bool Has(std::string_view key) const;
  // Typed reads. A value of another type is converted where that is plain (the text "5055" reads
  // as the int 5055, a number as its text); otherwise the fallback comes back with a warning.
  std::string GetString(std::string_view key, std::string_view fallback = "") const;
  int GetInt(std::string_view key, int fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0.0f) const;
  bool GetBool(std::string_view key, bool fallback = false) const;

  static bool IsValidKey(std::string_view key);  // letters, digits, '.', '-', '_'

 private:
  std::optional<nlohmann::json> Find(std::string_view key) const;
  static std::map<std::string, nlohmann::json, std::less<>> ReadLayer(const std::filesystem::path& file,
                                                                      bool warnIfMissing);

  mutable std::mutex mutex_;
  std::map<std::string, nlohmann::json, std::less<>> defaults_, user_, overrides_;
};

}  // namespace engine
