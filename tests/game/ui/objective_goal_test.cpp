// The objective card says how many good props the stage needs and why that grows: one more with
// every stage cleared, carried from game to game.
#include "game/session/smash_stage.h"
#include "ui_scene_fixture.h"

namespace game::testing {
namespace {

class ObjectiveGoal : public UISceneTest {
 protected:
  void TearDown() override {
    SmashStage::GoodPropsNeededToClearStage = SmashStage::kFirstGoodPropsNeeded;
    UISceneTest::TearDown();
  }
  // The first objective of a game begun from the menu, with the requirement at `needed`.
  void OpenTheFirstObjective(int needed) {
    SmashStage::GoodPropsNeededToClearStage = needed;
    StartGame();
  }
  std::string Note() const {
    return popup->Note && popup->Note->gameObject().activeInHierarchy() ? popup->Note->text : "";
  }
};

struct GoalCase {
  int needed;
  const char* why;
};

class ObjectiveGoals : public ObjectiveGoal, public ::testing::WithParamInterface<GoalCase> {};

TEST_P(ObjectiveGoals, TheCardSaysTheGoalAndWhyItGrows) {
  const GoalCase c = GetParam();
  {
    OpenTheFirstObjective(c.needed);
    const std::string material = PopupTitle().substr(0, PopupTitle().size() - 6);
    EXPECT_TRUE(Note().starts_with(std::to_string(c.needed) + " " + material + " to clear this stage"))
        << Note();
    EXPECT_TRUE(Note().ends_with(c.why)) << Note();
    EXPECT_EQ(popup->ContentLabel->text,
              "We are collecting " + material + ", smash everything that is NOT " + material)
        << "the objective's own words stay";
    Tap("Got it!");
  }
}

INSTANTIATE_TEST_SUITE_P(
    FirstGameAndLater, ObjectiveGoals,
    ::testing::Values(GoalCase{5, "Every stage cleared asks for one more, and the next game carries it on."},
                      GoalCase{12, "one more for every stage cleared, your last games' too."}));

TEST_F(ObjectiveGoal, OtherDialogsShowNoNote) {
  OpenTheFirstObjective(SmashStage::kFirstGoodPropsNeeded);
  ASSERT_NE(Note(), "");
  popup->SetStageSummary(20, 0);
  EXPECT_EQ(Note(), "");
  popup->ShowMessage("Pause", "Please return to the game", PopupButton{"Return", nullptr});
  EXPECT_EQ(Note(), "");
}

}  // namespace
}  // namespace game::testing
