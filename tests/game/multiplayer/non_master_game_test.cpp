// A player who joined the room plays the master's game: its objective follows the master's count,
// and its throws open with the master's stages whatever the game before this one left behind.
#include "engine/physics/collider.h"
#include "game/conveyor/check_prop.h"
#include "game/conveyor/conveyor_belt_manager.h"
#include "game/multiplayer/network_ids.h"
#include "game/session/smash_stage.h"
#include "game/throwing/shoot_script_multiplayer.h"
#include "tests/game/multiplayer/multiplayer_fixture.h"

namespace game::testing {
namespace {

using NonMaster = MultiplayerFixture;

struct StageCase {
  int stageType;
  const char* good;  // the stage's good props' tag
  int mastersNeed;   // what the master's "UpdateLeaveTextRPC" says at the stage's start
  int collected;     // good props this player sees reach the belt's end
  int lastShown;
};

TEST_F(NonMaster, TheObjectiveShowsTheMastersCountLessWhatWasCollectedSinceStageByStage) {
  InGameAsSecondPlayer();
  CheckProp* end = engine::FindObjectOfType<CheckProp>();
  ASSERT_NE(end, nullptr);
  // This player's own need stays where its last single-player game left it.
  SmashStage::GoodPropsNeededToClearStage = 5;
  const std::vector<StageCase> stages = {
      {1, "Glass", 8, 8, 0},  // the master's second Glass stage
      {2, "Metal", 9, 1, 8},
      {1, "Glass", 10, 10, 0},
      {3, "Plastic", 11, 3, 8},
  };
  for (const StageCase& c : stages) {
    SendAndDeliver(*mia, "StartSmashStageRPC", {c.stageType});
    SendAndDeliver(*mia, "UpdateLeaveTextRPC", {c.mastersNeed, c.stageType});
    ASSERT_EQ(ui->updateLeaveTexts.back(), std::make_pair(c.mastersNeed, std::string(c.good)));
    engine::GameObject& prop = PropTagged(static_cast<SmashStageType>(c.stageType), c.good);
    prop.transform().SetParent(&ConveyorBeltManager::Instance->PropsOnBelt->transform(), false);
    for (int i = 0; i < c.collected; ++i) {
      end->OnTriggerEnter(*prop.GetComponent<engine::Collider>());
      EXPECT_EQ(ui->updateLeaveTexts.back(), std::make_pair(c.mastersNeed - i - 1, std::string(c.good)))
          << c.good << " collection " << i + 1;
    }
    EXPECT_EQ(ui->updateLeaveTexts.back().first, c.lastShown) << c.good;
    e.Step();  // the prop goes back to its pool at the frame's end
  }
}

TEST_F(NonMaster, TheFirstStageOfAGameOpensTheThrowsAndForgetsTheLastGamesRat) {
  InGameAsSecondPlayer();
  // What a game that ended during the rat's shot denial leaves behind.
  ShootScriptMultiplayer::SetCanShoot(false, "test setup");
  engine::GameObject& stale = engine::GameObject::Create("Rat (old)");
  ShootScriptMultiplayer::SetTarget(&stale, "test setup");
  SendAndDeliver(*mia, "StartSmashStageRPC", {1});
  EXPECT_TRUE(ShootScriptMultiplayer::CanShoot());
  EXPECT_EQ(ShootScriptMultiplayer::Target().get(), nullptr);

  // Later stages open the throws too, as the master's resume does.
  ShootScriptMultiplayer::SetCanShoot(false, "test setup");
  SendAndDeliver(*mia, "StartSmashStageRPC", {2});
  EXPECT_TRUE(ShootScriptMultiplayer::CanShoot());
}

// This player smashed a prop; before its return goes out 0.8 s later another player's return
// took the prop back and the master spawned it again. The late return would pull it off the belt.
TEST_F(NonMaster, ALateReturnForAPropTheMasterSpawnedAgainIsNotSent) {
  InGameAsSecondPlayer();
  engine::GameObject& glass = PropTagged(SmashStageType::Glass, "Glass");
  const int id = NetworkIdOf(glass);
  engine::Transform& belt = ConveyorBeltManager::Instance->PropsOnBelt->transform();
  SendAndDeliver(*mia, "ChangePropParentAndEnableRPC", {id, glass.name});
  ASSERT_EQ(glass.transform().parent(), &belt);
  net->props().StartMoveObjectAwayWithDelay(id, false);
  SendAndDeliver(*cid, "MoveObjectAwayRPC", {id, false});
  ASSERT_FALSE(glass.activeSelf());
  SendAndDeliver(*mia, "ChangePropParentAndEnableRPC", {id, glass.name});
  e.RunGameSeconds(1.0);
  EXPECT_TRUE(glass.activeSelf());
  EXPECT_EQ(glass.transform().parent(), &belt) << "it rides on";
  EXPECT_TRUE(log.ContainsSubstring("was spawned again since its hit; its late return is dropped"));
}

}  // namespace
}  // namespace game::testing
