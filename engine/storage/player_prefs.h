// Stored preferences: int, float and string values by key, kept across runs in prefs.json in the
// data directory. Every change is written at once, atomically, so a crash loses nothing and never
// leaves half a file. A damaged file is moved aside to prefs.json.damaged with a warning and the
// game starts with defaults. A key holds one type; reading it as another gives the default.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class PlayerPrefs {
 public:
  static void SetInt(std::string_view key, int value);
  static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetFloat(std::string_view key, float value);  // NaN and infinities are refused
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static void SetString(std::string_view key, std::string_view value);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  // Writes now. Changes are already written as they happen; this retries a write that failed.
  static bool Save();

  // Reads prefs.json from `directory` (creating the directory) and uses it from now on. Without
  // an Open, the first use opens the current profile's data directory.
  static bool Open(const std::filesystem::path& directory);
  // Forgets the loaded values; the next use opens the data directory again. For tests.
  static void Close();
  static std::filesystem::path FilePath();  // empty before the first use

  static constexpr const char* kFileName = "prefs.json";
};

}  // namespace engine
