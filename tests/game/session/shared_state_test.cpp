// The game's shared values each change through their owner, which leaves a debug line saying
// what changed and why, so a run's log shows who moved the score, the belt or a throw flag.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/conveyor/belt_speed.h"
#include "game/session/fresh_run.h"
#include "game/session/game_score.h"
#include "game/session/main_controller_multiplayer.h"
#include "game/throwing/shoot_script_multiplayer.h"

namespace game::testing {
namespace {

struct Change {
  const char* what;
  std::function<void()> apply;
  std::function<bool()> took;
  std::string line;  // the debug line it leaves
};

TEST(SharedState, EveryOwnerLogsItsChangeAtDebugLevelWithTheReason) {
  ResetForFreshRun();
  const std::vector<Change> changes = {
      {"score", [] { GameScore::Add(3, "a hit"); }, [] { return GameScore::Value() == 3; },
       "Score: 0 -> 3 (a hit)"},
      {"score reset", [] { GameScore::Reset("a game starts"); }, [] { return GameScore::Value() == 0; },
       "Score: 3 -> 0 (a game starts)"},
      {"belt", [] { BeltSpeed::Set(1.5f, "a rat dragged off"); }, [] { return BeltSpeed::Target() == 1.5f; },
       "Belt speed: 1.000000 -> 1.500000 (a rat dragged off)"},
      {"CanShoot", [] { ShootScriptMultiplayer::SetCanShoot(false, "a throw's cooldown"); },
       [] { return !ShootScriptMultiplayer::CanShoot(); }, "CanShoot: false (a throw's cooldown)"},
      {"DonotHitRat", [] { MainControllerMultiplayer::SetDonotHitRat(true, "a rat drag starts"); },
       [] { return MainControllerMultiplayer::DonotHitRat(); }, "DonotHitRat: true (a rat drag starts)"},
  };
  for (const Change& c : changes) {
    engine::LogCapture log;
    c.apply();
    EXPECT_TRUE(c.took()) << c.what;
    EXPECT_TRUE(log.Contains(c.line, engine::LogLevel::Debug)) << c.what;
  }
  ResetForFreshRun();
}

TEST(SharedState, AFlagSetToTheValueItHoldsLeavesNoLine) {
  ResetForFreshRun();
  engine::LogCapture log;
  ShootScriptMultiplayer::SetCanShoot(true, "the session starts");
  MainControllerMultiplayer::SetDonotHitRat(false, "the rat's bonus");
  ShootScriptMultiplayer::SetTarget(nullptr, "the session starts");
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
}  // namespace game::testing
