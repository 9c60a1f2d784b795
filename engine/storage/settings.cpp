/*
 * Answers typed lookups from three maps, taking the first that holds the key: overrides, then the
 * player's file, then the defaults. Loading replaces the two file layers and leaves overrides
 * alone, so the command line may be applied before or after it. Overrides are stored as text and
 * file values as JSON scalars, which is why the typed getters also accept strings. One mutex
 * guards the maps, and file reading and conversion happen outside it.
 */
#include "engine/storage/settings.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/storage/atomic_file.h"
#include "engine/storage/data_directory.h"
#include "engine/storage/text_resources.h"

namespace engine {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// Accepts a number only if it fills the whole trimmed text: " 5055 " gives 5055, while "50x" stops
// after 50 and is refused. from_chars ignores the locale and takes no leading '+'.
template <class T>
std::optional<T> ParseNumber(std::string_view text) {
  text = Trim(text);
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

void WarnType(std::string_view key, const char* type, const nlohmann::json& value) {
  Log::Warning("Setting \"" + std::string(key) + "\" is not " + type + ": " + value.dump() +
               "; using the default");
}

}  // namespace

Settings& Settings::Instance() {
  static Settings settings;
  return settings;
}

bool Settings::IsValidKey(std::string_view key) {
  if (key.empty() || key.size() > 128) return false;
  for (char c : key) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// A missing or unusable file gives an empty layer, so lookups fall through to the next one. One
// bad entry is dropped alone and the rest of the file still counts.
std::map<std::string, nlohmann::json, std::less<>> Settings::ReadLayer(const std::filesystem::path& file,
                                                                       bool warnIfMissing) {
  std::map<std::string, nlohmann::json, std::less<>> out;
  std::optional<std::string> text = AtomicFile::Read(file);
  if (!text) {
    if (warnIfMissing) Log::Warning("Settings file " + file.string() + " not found; using built-in defaults");
    return out;
  }
  nlohmann::json doc = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    Log::Warning("Settings file " + file.string() + " is not a JSON object; ignoring it");
    return out;
  }
  for (const auto& [key, value] : doc.items()) {
    // Only strings, numbers and booleans pass. A null is dropped too, so it cannot hide the value
    // of a lower layer.
    if (!IsValidKey(key) || value.is_object() || value.is_array() || value.is_null()) {
      Log::Warning("Settings file " + file.string() + ": ignoring \"" + key + "\"");
      continue;
    }
    out[key] = value;
  }
  return out;
}

// The user file belongs to the profile current at this moment, so SetProfile must come first.
void Settings::Load() {
  std::filesystem::path user = DataDirectory::Path() / "settings.json";
  std::error_code ec;
  LoadFrom(TextResources::AssetsDirectory() / "settings.json",
           std::filesystem::exists(user, ec) ? std::optional(user) : std::nullopt);
}

void Settings::LoadFrom(const std::filesystem::path& defaultsFile,
                        const std::optional<std::filesystem::path>& userFile) {
  // Both files are read before the lock is taken, then swapped in together, so a reader waits for
  // no disk access and never sees one new layer beside one old. Without a user file, the earlier
  // user layer is emptied.
  auto defaults = ReadLayer(defaultsFile, true);
  decltype(defaults) user;
  if (userFile) user = ReadLayer(*userFile, false);
  std::lock_guard lock(mutex_);
  defaults_ = std::move(defaults);
  user_ = std::move(user);
}

void Settings::Reset() {
  std::lock_guard lock(mutex_);
  defaults_.clear();
  user_.clear();
  overrides_.clear();
}

// The key is not checked here; ParseOverride does that for text from the command line.
void Settings::Set(std::string_view key, std::string_view value) {
  std::lock_guard lock(mutex_);
  overrides_[std::string(key)] = std::string(value);
}

// Splits at the first '=', so "a=b=c" sets a to "b=c". Spaces around the key are dropped, but the
// value is stored exactly as given.
std::optional<std::string> Settings::ParseOverride(std::string_view keyEqualsValue) {
  size_t eq = keyEqualsValue.find('=');
  if (eq == std::string_view::npos)
    return "Malformed setting \"" + std::string(keyEqualsValue) + "\": expected key=value";
  std::string_view key = Trim(keyEqualsValue.substr(0, eq));
  if (key.empty()) return "Malformed setting \"" + std::string(keyEqualsValue) + "\": the key is empty";
  if (!IsValidKey(key))
    return "Malformed setting \"" + std::string(keyEqualsValue) +
           "\": keys use letters, digits, '.', '-' and '_'";
  Set(key, keyEqualsValue.substr(eq + 1));
  return std::nullopt;
}

// Starts at 1 to skip the program name and passes over arguments that are not its own. A malformed
// setting is reported without stopping the ones after it.
std::vector<std::string> Settings::ApplyCommandLine(int argc, const char* const* argv) {
  std::vector<std::string> errors;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i] ? argv[i] : "";
    std::optional<std::string_view> value;
    if (arg == "--set") {
      if (i + 1 >= argc) {
        errors.push_back("--set needs key=value");
        break;
      }
      // Steps over the value too, so it is not examined as an option of its own.
      value = argv[++i];
    } else if (arg.starts_with("--set=")) {
      value = arg.substr(6);
    }
    if (value)
      if (auto error = ParseOverride(*value)) errors.push_back(*error);
  }
  return errors;
}

// Returns a copy, because a reference could dangle once the lock is released and a load replaces
// the map. The first layer with the key decides, even if its type is wrong: the text "abc" in the
// user file makes GetInt return the caller's fallback, not the number in the defaults.
std::optional<nlohmann::json> Settings::Find(std::string_view key) const {
  std::lock_guard lock(mutex_);
  for (const auto* layer : {&overrides_, &user_, &defaults_})
    if (auto it = layer->find(key); it != layer->end()) return it->second;
  return std::nullopt;
}

bool Settings::Has(std::string_view key) const {
  return Find(key).has_value();
}

std::string Settings::GetString(std::string_view key, std::string_view fallback) const {
  auto v = Find(key);
  if (!v) return std::string(fallback);
  if (v->is_string()) return v->get<std::string>();
  return v->dump();  // numbers and booleans as their JSON text
}

int Settings::GetInt(std::string_view key, int fallback) const {
  auto v = Find(key);
  if (!v) return fallback;
  // 5055.0 is a floating-point number in JSON and is not taken as whole; 3000000000 is whole but
  // does not fit an int. Both end in the warning.
  if (v->is_number_integer() && *v >= std::numeric_limits<int>::min() &&
      *v <= std::numeric_limits<int>::max())
    return v->get<int>();
  if (v->is_string())
    if (auto n = ParseNumber<int>(v->get_ref<const std::string&>())) return *n;
  WarnType(key, "a whole number", *v);
  return fallback;
}

float Settings::GetFloat(std::string_view key, float fallback) const {
  auto v = Find(key);
  if (!v) return fallback;
  if (v->is_number()) return v->get<float>();
  // from_chars also reads "inf" and "nan", hence the finite check.
  if (v->is_string())
    if (auto n = ParseNumber<float>(v->get_ref<const std::string&>()); n && std::isfinite(*n)) return *n;
  WarnType(key, "a number", *v);
  return fallback;
}

bool Settings::GetBool(std::string_view key, bool fallback) const {
  auto v = Find(key);
  if (!v) return fallback;
  if (v->is_boolean()) return v->get<bool>();
  // Only 0 and 1 count as booleans; 2 gives the warning and the fallback.
  if (v->is_number_integer() && (*v == 0 || *v == 1)) return *v == 1;
  if (v->is_string()) {
    std::string s = v->get<std::string>();
    // The cast matters: tolower is undefined for negative char values, which non-ASCII bytes can
    // be.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (s == "true" || s == "1" || s == "yes" || s == "on") return true;
    if (s == "false" || s == "0" || s == "no" || s == "off") return false;
  }
  WarnType(key, "true or false", *v);
  return fallback;
}

}  // namespace engine
