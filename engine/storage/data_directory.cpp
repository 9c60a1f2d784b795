/*
 * Works out the per-profile directory from an override, the environment or the home directory, and
 * creates it on request. The profile and the override are process-wide state behind one mutex, and
 * paths are computed afresh on each call, so a change of either shows in the next Path or Ensure.
 * Paths handed out earlier do not follow.
 */
#include "engine/storage/data_directory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <system_error>

#include "engine/core/log.h"

namespace engine {

namespace {

// Guards gProfile and gBaseOverride. It is not recursive, so code holding it must call BaseLocked,
// not BaseDirectory.
std::mutex gMutex;
std::string gProfile{DataDirectory::kDefaultProfile};
std::optional<std::filesystem::path> gBaseOverride;

std::filesystem::path HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return std::filesystem::current_path();
}

// The caller holds gMutex. An override is used as it stands, without the "sortsmash" part: /tmp/t
// stays /tmp/t, while XDG_DATA_HOME=/data gives /data/sortsmash.
std::filesystem::path BaseLocked() {
  if (gBaseOverride) return *gBaseOverride;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    std::filesystem::path p(xdg);
    if (p.is_absolute()) return p / "sortsmash";
  }
  return HomeDirectory() / ".local" / "share" / "sortsmash";
}

}  // namespace

bool DataDirectory::IsValidProfileName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::filesystem::path DataDirectory::BaseDirectory() {
  std::lock_guard lock(gMutex);
  return BaseLocked();
}

std::optional<std::filesystem::path> DataDirectory::ForProfile(std::string_view profile) {
  if (!IsValidProfileName(profile)) {
    Log::Warning("Profile name refused (use letters, digits, '-' and '_'): \"" + std::string(profile) + "\"");
    return std::nullopt;
  }
  return BaseDirectory() / std::string(profile);
}

bool DataDirectory::SetProfile(std::string_view profile) {
  // This check comes before the lock because ForProfile locks gMutex itself through BaseDirectory;
  // the other order would deadlock.
  if (!ForProfile(profile)) return false;
  std::lock_guard lock(gMutex);
  gProfile = std::string(profile);
  return true;
}

std::string DataDirectory::profile() {
  std::lock_guard lock(gMutex);
  return gProfile;
}

std::filesystem::path DataDirectory::Path() {
  std::lock_guard lock(gMutex);
  // Base and profile are read under one lock, so the path never mixes an old base with a new
  // profile.
  return BaseLocked() / gProfile;
}

std::optional<std::filesystem::path> DataDirectory::Ensure() {
  std::filesystem::path dir = Path();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir, ec)) {
    Log::Warning("Data directory " + dir.string() + " could not be created: " + ec.message());
    return std::nullopt;
  }
  // A player's files are theirs alone.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                               ec);
  return dir;
}

void DataDirectory::SetBaseOverride(std::optional<std::filesystem::path> base) {
  std::lock_guard lock(gMutex);
  gBaseOverride = std::move(base);
}

}  // namespace engine
