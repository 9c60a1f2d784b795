// Start-up puts the game's log file in the player's data directory, and --verbose gives the
// terminal every line instead of each warning once.
#include "apps/sortsmash/app_setup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/log.h"
#include "engine/core/stderr_capture.h"
#include "engine/storage/data_directory.h"
#include "engine/storage/player_prefs.h"

namespace app {
namespace {

TEST(AppSetup, TheLogFileIsInThePlayersDataDirectory) {
  const auto base = std::filesystem::temp_directory_path() / "sortsmash-app-setup-test";
  // Removes what an interrupted earlier run may have left, so the text read below comes from this
  // run.
  std::filesystem::remove_all(base);
  // Has to precede SetUpPlayerData, which settles the log's path: base, then the profile "logger",
  // then the file name.
  engine::DataDirectory::SetBaseOverride(base);
  AppOptions options = ParseAppOptions({"--profile", "logger"}).options;
  ASSERT_EQ(SetUpPlayerData(options), "");
  const auto expected = base / "logger" / kLogFileName;
  EXPECT_EQ(engine::Log::FilePath(), expected.string());
  {
    engine::LogCapture silent;
    engine::Log::Info("Okay button pressed");
  }
  // Closed before it is read, so that buffered text has reached the disk, and before the directory
  // is deleted, which some platforms refuse while a file in it is open.
  engine::Log::CloseFile();
  std::ifstream in(expected);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("[info] Okay button pressed"), std::string::npos) << text.str();
  engine::PlayerPrefs::Close();
  // The profile and base are static state shared with later tests in the process, so both are put
  // back before the directory goes.
  engine::DataDirectory::SetProfile("default");
  engine::DataDirectory::SetBaseOverride(std::nullopt);
  std::filesystem::remove_all(base);
}

TEST(AppSetup, TheTerminalShowsWarningsOnceUnlessVerbose) {
  struct Row {
    std::vector<std::string> flags;
    std::vector<std::string> printed;
  };
  // By default the info line is absent and two equal warnings give one line plus a count of the
  // remaining 2 - 1 = 1. With --verbose all three lines appear and no count follows.
  const Row rows[] = {
      {{}, {"[warning] skipped prop instantiation", "[warning] skipped prop instantiation (1 more time)"}},
      {{"--verbose"},
       {"[info] Okay button pressed", "[warning] skipped prop instantiation",
        "[warning] skipped prop instantiation"}},
  };
  for (const Row& row : rows) {
    // Each row sets up the terminal log inside its own capture, so the result does not depend on
    // the row before.
    std::vector<std::string> printed = engine::CaptureStderr([&] {
      SetUpTerminalLog(ParseAppOptions(row.flags).options);
      engine::Log::Info("Okay button pressed");
      engine::Log::Warning("skipped prop instantiation");
      engine::Log::Warning("skipped prop instantiation");
      // Called while stderr is still captured, so the count of repeats lands in the lines compared
      // below.
      engine::Log::FlushRepeats();
    });
    EXPECT_EQ(printed, row.printed) << (row.flags.empty() ? "default" : row.flags[0]);
  }
  SetUpTerminalLog(ParseAppOptions({"--verbose"}).options);  // as the other tests expect it
}

}  // namespace
}  // namespace app
