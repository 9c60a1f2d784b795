/*
 * Applies the parsed command line to process-wide state before a mode runs: log verbosity first,
 * then profile, settings and data directory, where a non-empty return stops the set-up midway.
 */
#include "apps/sortsmash/app_setup.h"

#include "engine/core/log.h"
#include "engine/storage/data_directory.h"
#include "engine/storage/player_prefs.h"
#include "engine/storage/settings.h"
#include "game/services/display_name.h"

namespace app {

void SetUpTerminalLog(const AppOptions& options) {
  engine::Log::SetPrintLevel(options.verbose ? engine::LogLevel::Debug : engine::LogLevel::Warning);
  engine::Log::SetFoldRepeats(!options.verbose);
}

std::string SetUpPlayerData(const AppOptions& options) {
  // Selected before Ensure below, so the log file and preferences open in this profile's
  // directory.
  if (!engine::DataDirectory::SetProfile(options.profile)) return "profile name refused: " + options.profile;
  engine::Settings& settings = engine::Settings::Instance();
  settings.Load();
  // Overrides follow Load so they win over loaded values; the first bad one returns before the log
  // file or preferences open.
  for (const std::string& o : options.settingOverrides)
    if (auto error = settings.ParseOverride(o)) return *error;
  if (auto dir = engine::DataDirectory::Ensure()) {
    std::string error;
    // A failed log file only warns; preferences still open.
    if (!engine::Log::OpenFile((*dir / kLogFileName).string(), error))
      engine::Log::Warning("No log file this run: " + error);
    engine::PlayerPrefs::Open(*dir);
  }  // without a data directory preferences live for this run only; Ensure has said why
  if (!options.displayName.empty()) game::DisplayName::Store(options.displayName);
  return "";
}

}  // namespace app
