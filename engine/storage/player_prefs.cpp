/*
 * Keeps typed values in one in-memory map and mirrors the whole map to a JSON file. The public
 * calls lock the store's mutex; reads and changes then open the file on first use, and a change
 * that alters the map rewrites the file before returning. A failed write keeps the new value in
 * memory and marks the store dirty, so a later change or Save tries again. The store stays with
 * the file it opened: a change of profile has no effect on it until Close or Open.
 */
#include "engine/storage/player_prefs.h"

#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/storage/atomic_file.h"
#include "engine/storage/data_directory.h"

namespace engine {

namespace {

// On disk: {"format": 1, "values": {"<key>": {"int": 3} | {"float": 0.5} | {"string": "x"}}}.
// The type travels with the value, so a key reads back as what was stored.
constexpr int kFormat = 1;

using Value = std::variant<int, float, std::string>;

// The one state behind all the static calls; the mutex guards every other field. An empty file
// path with open set means memory only.
struct Store {
  std::mutex mutex;
  bool open = false;
  std::filesystem::path file;
  std::map<std::string, Value, std::less<>> values;
  // Set when the last write to the file failed, so memory is ahead of the disk.
  bool dirty = false;
};

Store& TheStore() {
  static Store store;
  return store;
}

// Each entry is an object with a single member whose name is the type, which is what lets Parse
// tell the int 3 from the float 3. std::map keeps the keys sorted, so equal contents give equal
// text.
nlohmann::json ToJson(const std::map<std::string, Value, std::less<>>& values) {
  nlohmann::json entries = nlohmann::json::object();
  for (const auto& [key, value] : values) {
    if (auto* i = std::get_if<int>(&value))
      entries[key] = {{"int", *i}};
    else if (auto* f = std::get_if<float>(&value))
      entries[key] = {{"float", *f}};
    else
      entries[key] = {{"string", std::get<std::string>(value)}};
  }
  return {{"format", kFormat}, {"values", entries}};
}

// Parses the whole file or nothing: a file we do not fully understand is set aside, not half read.
std::optional<std::string> Parse(const std::string& text, std::map<std::string, Value, std::less<>>& out) {
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return "not valid JSON";
  if (!doc.is_object() || !doc.contains("values") || !doc["values"].is_object()) return "no values object";
  if (!doc.contains("format") || doc["format"] != kFormat) return "unknown format";
  for (const auto& [key, entry] : doc["values"].items()) {
    // Exactly one member, or the type would be ambiguous.
    if (!entry.is_object() || entry.size() != 1) return "bad entry for \"" + key + "\"";
    const std::string type = entry.begin().key();
    const nlohmann::json& v = entry.begin().value();
    // The range is tested on the JSON number before the conversion: 3000000000 is refused here,
    // where get<int> would quietly give another number.
    if (type == "int" && v.is_number_integer() && v >= std::numeric_limits<int>::min() &&
        v <= std::numeric_limits<int>::max())
      out[key] = v.get<int>();
    else if (type == "float" && v.is_number() && std::isfinite(v.get<double>()) &&
             std::abs(v.get<double>()) <= std::numeric_limits<float>::max())
      out[key] = v.get<float>();  // a double beyond float's range would read back as infinity
    else if (type == "string" && v.is_string())
      out[key] = v.get<std::string>();
    else
      return "bad entry for \"" + key + "\"";
  }
  return std::nullopt;
}

// Moves the file out of the way so that the next write does not replace it.
void SetAside(const std::filesystem::path& file, const std::string& reason) {
  std::filesystem::path aside = file.string() + ".damaged";
  std::error_code ec;
  // Earlier damaged files are kept: prefs.json.damaged, then prefs.json.1.damaged and so on. The
  // search ends at 999, whose file is replaced if it exists.
  for (int n = 1; std::filesystem::exists(aside, ec) && n < 1000; ++n)
    aside = file.string() + "." + std::to_string(n) + ".damaged";
  std::filesystem::rename(file, aside, ec);
  if (ec) {
    Log::Warning("Stored preferences in " + file.string() + " are damaged (" + reason +
                 ") and could not be moved aside: " + ec.message() + "; starting with defaults");
    return;
  }
  Log::Warning("Stored preferences in " + file.string() + " are damaged (" + reason + "); moved to " +
               aside.string() + ", starting with defaults");
}

// The caller holds the mutex. The store counts as open whatever happens, so a failure is not
// retried and warned about on each access. False means only that the directory could not be made;
// a damaged file still gives true, with empty values.
bool OpenLocked(Store& s, const std::filesystem::path& directory) {
  s.open = true;
  s.values.clear();
  s.dirty = false;
  s.file = directory / PlayerPrefs::kFileName;
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  if (ec) {
    Log::Warning("Stored preferences directory " + directory.string() +
                 " could not be created: " + ec.message());
    return false;
  }
  if (!std::filesystem::exists(s.file, ec)) return true;
  std::optional<std::string> text = AtomicFile::Read(s.file);
  if (!text) {
    SetAside(s.file, "unreadable");
    return true;
  }
  // Parsing fills a separate map because Parse may fail after some entries are already in it;
  // s.values changes only when all of them are good.
  std::map<std::string, Value, std::less<>> loaded;
  if (auto error = Parse(*text, loaded)) {
    SetAside(s.file, *error);
    return true;
  }
  s.values = std::move(loaded);
  return true;
}

// The caller already holds the mutex, and must, since this may fill the store. DataDirectory takes
// its own mutex inside this one, so nothing there may call back into PlayerPrefs.
Store& Opened() {
  Store& s = TheStore();
  if (!s.open) {
    if (auto dir = DataDirectory::Ensure())
      OpenLocked(s, *dir);
    else
      s.open = true;  // memory only for this run; the warning said why
  }
  return s;
}

// The caller holds the mutex. Without a file it returns false silently and leaves dirty alone, as
// there is nothing to retry.
bool WriteLocked(Store& s) {
  if (s.file.empty()) return false;
  if (!AtomicFile::Write(s.file, ToJson(s.values).dump(2) + "\n")) {
    s.dirty = true;
    return false;
  }
  s.dirty = false;
  return true;
}

void Put(std::string_view key, Value value) {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  Opened();
  auto it = s.values.find(key);
  // An unchanged value costs no disk write unless an earlier write failed; then setting it again
  // is a retry. Variants of different types are never equal, so replacing the int 1 with the float
  // 1 is stored.
  if (it != s.values.end() && it->second == value && !s.dirty) return;
  s.values[std::string(key)] = std::move(value);
  WriteLocked(s);
}

// Returns a copy, as the map may change once the lock is gone. A missing key and a value of
// another type both give nullopt, so GetInt on a stored float 2 yields the default.
template <class T>
std::optional<T> Get(std::string_view key) {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  Opened();
  auto it = s.values.find(key);
  if (it == s.values.end()) return std::nullopt;
  if (auto* v = std::get_if<T>(&it->second)) return *v;
  return std::nullopt;
}

}  // namespace

void PlayerPrefs::SetInt(std::string_view key, int value) {
  Put(key, value);
}
int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
  return Get<int>(key).value_or(defaultValue);
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
  // JSON has no NaN or infinity: the library would write null, and Parse would then reject the
  // whole file at the next start.
  if (!std::isfinite(value)) {
    Log::Warning("Stored preference \"" + std::string(key) +
                 "\" not changed: the value is not a finite number");
    return;
  }
  Put(key, value);
}
float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
  return Get<float>(key).value_or(defaultValue);
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
  Put(key, std::string(value));
}
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  if (auto v = Get<std::string>(key)) return *v;
  return std::string(defaultValue);
}

bool PlayerPrefs::HasKey(std::string_view key) {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  Opened();
  return s.values.find(key) != s.values.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  Opened();
  auto it = s.values.find(key);
  // Deleting an absent key writes nothing.
  if (it == s.values.end()) return;
  s.values.erase(it);
  WriteLocked(s);
}

void PlayerPrefs::DeleteAll() {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  Opened();
  s.values.clear();
  WriteLocked(s);
}

// Writes even when nothing is dirty. False means the values are in memory only, or that the write
// failed.
bool PlayerPrefs::Save() {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  Opened();
  return WriteLocked(s);
}

bool PlayerPrefs::Open(const std::filesystem::path& directory) {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  return OpenLocked(s, directory);
}

// Writes nothing, so changes whose write failed are lost here.
void PlayerPrefs::Close() {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  s.open = false;
  s.values.clear();
  s.file.clear();
  s.dirty = false;
}

std::filesystem::path PlayerPrefs::FilePath() {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  return s.file;
}

}  // namespace engine
