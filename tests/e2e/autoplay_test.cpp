// Whole single-player games played by the autoplay bot through the pointer, on the real scenes,
// from the front door: the safety warning, the scan and the belt's placement come first.
#include "apps/sortsmash/autoplay_mode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/storage/settings.h"
#include "player_data_sandbox.h"

namespace app {
namespace {

// The score, stage and time checks are loose lower bounds, while the placement steps and the
// replay must match exactly.
TEST(Autoplay, TheBotClearsStagesScoresAndRepeatsItsGameForASeed) {
  engine::LogCapture quiet;
  testing_support::PlayerDataSandbox playerData;
  AutoplayResult first = PlayAutoplayGame(1, false);
  ASSERT_TRUE(first.finished);
  EXPECT_GE(first.stages, 2);
  EXPECT_GT(first.score, 0);
  EXPECT_GT(first.hits, 0);
  EXPECT_GT(first.ratBonus, 0);
  // Holds only while one throw counts as at most one hit.
  EXPECT_LE(first.hits, first.throws);
  EXPECT_GE(first.gameSeconds, 40.0);
  // Comparing whole vectors fixes order and count too, so a skipped, repeated or extra step fails.
  EXPECT_EQ(first.placements, (std::vector<std::string>{"Safety warning", "Scanning", "Surface found",
                                                        "Choosing", "Placed", "UI"}));
  // The second game runs in the same process and sandbox, so anything the first leaves behind that
  // alters play shows up as a difference.
  EXPECT_EQ(PlayAutoplayGame(1, false).ToJson(), first.ToJson());
}

// The README shows the line seed 1 prints; the game must still print it, to the character.
TEST(Autoplay, SeedOnePrintsTheLineTheReadmeShows) {
  std::ifstream in(std::string(SORTSMASH_ASSETS_DIR) + "/../README.md");
  ASSERT_TRUE(in) << "README.md not found beside assets/";
  std::stringstream text;
  text << in.rdbuf();
  const std::string readme = text.str();
  // Matched to the character, trailing comma included, so rewording this README sentence fails the
  // test.
  const std::string lead =
      "`build/apps/sortsmash --headless --autoplay --seed 1` prints, with a fresh profile,";
  const size_t at = readme.find(lead);
  ASSERT_NE(at, std::string::npos) << "the README no longer shows seed 1's line";
  const size_t open = readme.find("`{", at + lead.size());
  // A failed first search passes its npos on, so the one assertion below covers both marks.
  const size_t close = open == std::string::npos ? open : readme.find("}`", open);
  ASSERT_NE(close, std::string::npos) << "the README's line for seed 1 is not in backquotes";
  // open is at the backquote and close at the brace: with 10 and 50, this takes 40 characters from
  // 11 to 50, keeping both braces and dropping the backquotes.
  const std::string shown = readme.substr(open + 1, close - open);
  engine::LogCapture quiet;
  testing_support::PlayerDataSandbox playerData;
  EXPECT_EQ(PlayAutoplayGame(1, false).ToJson(), shown);
}

// The browser's frame loop runs the bot a few frames at a time: however the run is cut, it is the
// same run, and it stays ended once it has ended.
TEST(Autoplay, ARunAdvancedAFewFramesAtATimeIsTheSameRun) {
  engine::LogCapture quiet;
  testing_support::PlayerDataSandbox playerData;
  const std::string whole = PlayAutoplayGame(2, false).ToJson();
  for (long long slice : {1LL, 7LL, 600LL}) {
    // Each slice has its own sandbox, so its run does not build on what the previous slices saved.
    testing_support::PlayerDataSandbox fresh;
    AutoplayRun run(2, false, 1);
    // Counts only the calls that leave the run unfinished. Above zero means that even slices of
    // 600 really cut the run, instead of finishing it in one call.
    long long calls = 0;
    while (!run.Advance(slice)) ++calls;
    EXPECT_GT(calls, 0) << slice;
    EXPECT_TRUE(run.result().finished) << slice;
    EXPECT_EQ(run.result().ToJson(), whole) << slice;
    // Advancing an ended run must report the end again and leave its result untouched.
    EXPECT_TRUE(run.Advance(slice)) << slice;
    EXPECT_EQ(run.result().ToJson(), whole) << slice;
  }
}

TEST(Autoplay, TheGuidedPlacementLeadsToTheSameRoadFromTheMenu) {
  engine::LogCapture quiet;
  testing_support::PlayerDataSandbox playerData;
  engine::Settings::Instance().Set("placement", "guided");
  AutoplayResult guided = PlayAutoplayGame(1, false);
  AutoplayResult again = PlayAutoplayGame(1, false);
  // Set back before the first ASSERT, which returns from the test on failure and would skip the
  // reset of this shared instance.
  engine::Settings::Instance().Set("placement", "touch");
  ASSERT_TRUE(guided.finished);
  EXPECT_EQ(guided.placements, (std::vector<std::string>{"Safety warning", "Scanning", "MoveSides",
                                                         "MoveUpDown", "Scale", "Rotate", "Final", "UI"}));
  EXPECT_EQ(guided.screens.front(), "SafetyWarning");
  EXPECT_EQ(guided.screens.back(), "MainMenu");
  EXPECT_GE(guided.stages, 2);
  // The array is left unclosed because only its first three steps are matched, and the text must
  // have no spaces between items.
  EXPECT_NE(guided.ToJson().find(R"("placements":["Safety warning","Scanning","MoveSides")"),
            std::string::npos);
  EXPECT_EQ(again.ToJson(), guided.ToJson());
}

TEST(Autoplay, RandomTapsScoreLessThanAiming) {
  engine::LogCapture quiet;
  testing_support::PlayerDataSandbox playerData;
  int bot = 0, random = 0;
  // Totals over three seeds are compared, so random taps may win a single seed without failing the
  // test; equal totals do fail.
  for (uint64_t seed = 1; seed <= 3; ++seed) {
    AutoplayResult aimed = PlayAutoplayGame(seed, false);
    AutoplayResult tapped = PlayAutoplayGame(seed, true);
    ASSERT_TRUE(aimed.finished);
    ASSERT_TRUE(tapped.finished);
    bot += aimed.score;
    random += tapped.score;
  }
  EXPECT_GT(bot, random);
}

TEST(Autoplay, TheFlagTakesNoValueOrRandom) {
  EXPECT_TRUE(ParseAppOptions({"--headless", "--autoplay"}).options.autoplay);
  ParseResult random = ParseAppOptions({"--autoplay=random", "--seed", "4"});
  EXPECT_TRUE(random.options.autoplayRandom);
  EXPECT_EQ(random.options.seed, 4u);
  EXPECT_FALSE(ParseAppOptions({"--autoplay=fast"}).error.empty());
  EXPECT_FALSE(ParseAppOptions({"--headless=yes"}).error.empty());
  EXPECT_EQ(ParseAppOptions({"--autoplay", "--games", "3"}).options.games, 3);
  EXPECT_EQ(ParseAppOptions({"--autoplay"}).options.games, 1);
  // Zero, a negative, a word and a number above the limit must each give an error, not fall back
  // to the default of one game.
  for (const char* bad : {"0", "-1", "two", "1001"})
    EXPECT_FALSE(ParseAppOptions({"--games", bad}).error.empty()) << bad;
}

}  // namespace
}  // namespace app
