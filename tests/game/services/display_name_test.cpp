// The name a player goes by: the account service's user-name rules checked before it is sent,
// a suggestion that keeps them, and the sign-in asking for the name the profile keeps.
#include "game/services/display_name.h"

#include <gtest/gtest.h>

#include "engine/storage/player_prefs.h"
#include "game/services/leaderboard_handler.h"
#include "services_fixture.h"

namespace game {
namespace {

TEST(DisplayNameRules, TheAccountServicesUserNameRules) {
  struct Case {
    const char* name;
    bool usable;
  };
  for (Case c : {Case{"Ann", true}, Case{"ann_lee-2.0", true}, Case{"Bottle27", true},
                 Case{"abcdefghijklmnopqrst", true}, Case{"", false}, Case{"ab", false},
                 Case{"abcdefghijklmnopqrstu", false}, Case{"Ann Lee", false}, Case{"Zo\xc3\xab", false},
                 Case{"semi;colon", false}})
    EXPECT_EQ(DisplayName::Problem(c.name).empty(), c.usable)
        << c.name << ": " << DisplayName::Problem(c.name);
  EXPECT_NE(DisplayName::Problem("ab").find("3 to 20"), std::string::npos) << "the message names the rules";
}

TEST(DisplayNameRules, SuggestionsKeepTheRules) {
  engine::Engine e;
  for (int i = 0; i < 20; ++i) {
    const std::string suggestion = DisplayName::Suggestion();
    EXPECT_EQ(DisplayName::Problem(suggestion), "") << suggestion;
  }
}

class DisplayNameSignIn : public testing::ServicesTest {};

TEST_F(DisplayNameSignIn, TheSignInAsksForTheNameTheProfileKeeps) {
  DisplayName::Store("Otter42");
  SignIn();
  EXPECT_EQ(LeaderboardHandler::PlayGamesUsername, "Otter42");
  EXPECT_EQ(DisplayName::Stored(), "Otter42");
}

}  // namespace
}  // namespace game
