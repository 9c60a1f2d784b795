// The session on the real "Level" scene: the clock, the stage choice, the bonus and the game's end.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "game/level_fixture.h"

namespace game::testing {
namespace {

using Session = LevelFixture;

TEST_F(Session, ClockTicksInTenthsFromFortyAndEndsTheGameWhenTimeIsUp) {
  SmashStage::GoodPropsNeededToClearStage = 100000;  // no stage ends: the clock runs out
  StartGame();
  ASSERT_EQ(ui->times.size(), 1u) << "the first tick is at once";
  EXPECT_FLOAT_EQ(ui->times[0], 39.9f);

  // Taken after the first tick, which comes with the start of the game, so this is second 0 of the
  // clock.
  const double start = engine::Time::timeAsDouble();
  e.RunGameSeconds(41);

  // 32-bit arithmetic from 40 in steps of 0.1: 400 ticks, the last just above 0.
  std::vector<float> expected;
  // The expected list has to be made by the same repeated float subtraction, because the rounding
  // error builds up from tick to tick and the lists are compared exactly. Computing 40 - 0.1 * n
  // directly would give slightly different values. The loop stops when what is left no longer
  // exceeds one step.
  for (float t = 40.0f; t > 0.1f;) {
    t -= 0.1f;
    expected.push_back(t);
  }
  ASSERT_EQ(expected.size(), 400u);
  ASSERT_EQ(ui->times, expected);
  EXPECT_GT(ui->times.back(), 0.0f);
  EXPECT_LT(ui->times.back(), 0.005f);

  EXPECT_EQ(controller->gameOvers, 1);
  // The first of the 400 ticks falls at second 0, so the last comes at 39.9 s and the game's end
  // one step later, at 40.0 s. One frame at 60 per second is allowed for.
  EXPECT_NEAR(controller->gameOverTime - start, 40.0, 1.0 / 60 + 1e-6);
  EXPECT_EQ(session->state(), SmashSessionState::Over);
  EXPECT_EQ(sound->Count("EndSession"), 1);
  EXPECT_EQ(sound->Count("LevelCompleted"), 1);
  EXPECT_EQ(sound->Count("StopConveyorBackground"), 1);
}

TEST_F(Session, BeepIsAskedForOnEveryTickBetweenThreeAndOneAndAHalfSeconds) {
  SmashStage::GoodPropsNeededToClearStage = 100000;
  StartGame();
  e.RunGameSeconds(41);
  // Both bounds are strict, and the accumulated rounding settles the edges: the tick shown as 3.00
  // is not below 3, while the one shown as 1.50 is still a little above 1.5. That leaves the
  // tenths from 29 down to 15, which is 15 ticks.
  int inWindow = 0;
  for (float t : ui->times)
    if (t < 3.0f && t > 1.5f) ++inWindow;
  EXPECT_EQ(inWindow, 15);  // 2.90s down to 1.50s as shown
  EXPECT_EQ(sound->Count("EndSessionBeep"), inWindow);
}

TEST_F(Session, PauseHoldsTheClock) {
  SmashStage::GoodPropsNeededToClearStage = 100000;
  StartGame();
  e.RunGameSeconds(1);
  const size_t ticks = ui->times.size();
  // At time scale 0 game time stands still, so the wait has to be in frames; waiting for game
  // seconds would get nowhere.
  engine::Time::SetTimeScale(0);
  e.RunFrames(120);
  EXPECT_EQ(ui->times.size(), ticks);
  engine::Time::SetTimeScale(1);
  e.RunGameSeconds(0.5);
  EXPECT_GT(ui->times.size(), ticks);
}

TEST(SessionBonus, ShrinksByTwoSecondsPerWrongProp) {
  // The bonus is 20 - 2 x wrong props and never goes below 0: 9 wrong leave 2 seconds, and 25 give
  // 0 rather than -30.
  const std::map<int, int> cases = {{0, 20}, {1, 18}, {5, 10}, {9, 2}, {10, 0}, {25, 0}};
  for (auto [bad, bonus] : cases) EXPECT_EQ(SmashSessionController::TimeBonus(bad), bonus) << bad;
}

TEST_F(Session, ClearedStageStopsTheClockCreditsTheBonusAndResumesFromThere) {
  StartGame();
  // The test collects nothing itself: the running scene carries the props until the stage is
  // cleared. How many wrong ones went through is not known beforehand, so the count is taken from
  // the summary.
  ASSERT_TRUE(e.RunUntil([&] { return !ui->summaries.empty(); }, 60 * 60));
  const auto [bonus, bad] = ui->summaries[0];
  EXPECT_EQ(bonus, static_cast<float>(SmashSessionController::TimeBonus(bad)));
  EXPECT_EQ(session->state(), SmashSessionState::Summary);
  // The static requirement went from 5 to 6 with the clear.
  EXPECT_EQ(SmashStage::GoodPropsNeededToClearStage, 6);
  EXPECT_FALSE(ShootScriptMultiplayer::CanShoot());
  EXPECT_TRUE(ShootScriptMultiplayer::Instance->isPaused);
  EXPECT_FALSE(session->BallThrowButton->activeSelf());
  // The bonus is credited before the player moves on. With a last shown time of 12.3 and 3 wrong
  // props, for example, 14 seconds are added and 26.3 remain.
  EXPECT_FLOAT_EQ(session->remainingTime(), ui->times.back() + bonus);
  EXPECT_GE(sound->Count("StopEndSessionBeep"), 1);

  // The clock stands still during the summary.
  const size_t ticks = ui->times.size();
  e.RunGameSeconds(2);
  EXPECT_EQ(ui->times.size(), ticks);
  EXPECT_EQ(ui->summaries.size(), 1u) << "the event is raised once";

  // Choosing the next stage and resuming are separate calls, in this order. The clock moves only
  // with the second, which ticks at once: exactly one more time is shown, a tenth below the
  // credited one.
  const float before = session->remainingTime();
  session->LoadNextSmashStage();
  session->ResumeSmashSession();
  EXPECT_EQ(session->state(), SmashSessionState::Running);
  EXPECT_EQ(session->BadPropsCollected, 0);
  EXPECT_TRUE(ShootScriptMultiplayer::CanShoot());
  EXPECT_FALSE(ShootScriptMultiplayer::Instance->isPaused);
  EXPECT_TRUE(session->BallThrowButton->activeSelf());
  ASSERT_EQ(ui->times.size(), ticks + 1);
  EXPECT_FLOAT_EQ(ui->times.back(), before - 0.1f);
}

TEST_F(Session, StageTypesNeverRepeatTheLastTwo) {
  std::map<SmashStageType, int> firsts;
  // Every round seeds the generator with its own number, so the 300 runs differ from each other
  // but come out the same each time the test is run.
  for (uint64_t s = 1; s <= 300; ++s) {
    engine::Random::InitState(s);
    SmashSessionController& c = engine::GameObject::Create(std::string("C").append(std::to_string(s)))
                                    .AddComponent<SmashSessionController>();
    // The fresh controller borrows the session's stages. No frame runs inside the loop, so only
    // the choice itself is exercised.
    c.SmashStages = session->SmashStages;
    std::vector<SmashStageType> types;
    for (int i = 0; i < 7; ++i) {
      c.LoadNextSmashStage();
      types.push_back(c.CurrentSmashStageType);
    }
    ++firsts[types[0]];
    EXPECT_EQ(c.StageCount, 7);
    EXPECT_NE(types[1], types[0]);
    // With three types and the last two excluded, just one candidate remains from the third choice
    // on. The first three are therefore all different and the order then repeats, as in Glass,
    // Metal, Plastic, Glass.
    EXPECT_EQ(std::set<SmashStageType>(types.begin(), types.begin() + 3).size(), 3u);
    for (size_t i = 3; i < types.size(); ++i) EXPECT_EQ(types[i], types[i - 3]) << "seed " << s;
    engine::Destroy(&c.gameObject());
  }
  // 300 runs over three types make 100 expected openings for each. The standard deviation is about
  // 8, so a margin of 30 fails only on a clearly uneven first choice.
  for (auto type : {SmashStageType::Glass, SmashStageType::Metal, SmashStageType::Plastic})
    EXPECT_NEAR(firsts[type], 100, 30) << ToString(type);
}

TEST_F(Session, StageChoiceWithTooFewTypesSaysSoInsteadOfSpinning) {
  // Two loads use up both types. The third then has both of them excluded and must give up with an
  // error, leaving type and count as they were.
  session->SmashStages = {session->SmashStages[0], session->SmashStages[1]};
  session->LoadNextSmashStage();
  session->LoadNextSmashStage();
  const SmashStageType before = session->CurrentSmashStageType;
  session->LoadNextSmashStage();
  EXPECT_TRUE(
      log.Contains("No stage left to choose: SmashStages needs three stage types", engine::LogLevel::Error));
  EXPECT_EQ(session->CurrentSmashStageType, before);
  EXPECT_EQ(session->StageCount, 2);
}

TEST_F(Session, FirstStageShowsItsObjectiveAndLogsItsStart) {
  StartGame();
  const SmashStageType type = session->CurrentSmashStageType;
  ASSERT_EQ(ui->setLeaveTexts.size(), 1u);
  // The first stage of a fresh game asks for 5 good props.
  EXPECT_EQ(ui->setLeaveTexts[0], std::make_pair(5, ToText(type)));
  EXPECT_EQ(ui->thumbnails, std::vector<int>{static_cast<int>(type)});
  EXPECT_TRUE(log.Contains(ToText(type) + " stage started", engine::LogLevel::Info));
  EXPECT_TRUE(Stage(type).isSpawning());
  EXPECT_TRUE(session->stagesPlayed().back()->Type == type);
}

TEST_F(Session, WithoutAUIManagerNoClientPlaysTheSession) {
  // The manager is gone before the game starts, so the session finds none when it looks, and it
  // refuses to run rather than play without a display.
  engine::Destroy(&ui->gameObject());
  e.Step();
  StartGame();
  EXPECT_TRUE(log.Contains("UIManager.Instance is missing", engine::LogLevel::Error));
  EXPECT_TRUE(log.Contains("Clients shouldnt play smash session", engine::LogLevel::Error));
  e.RunGameSeconds(2);
  for (auto& s : session->SmashStages) EXPECT_FALSE(s->isSpawning());
}

TEST_F(Session, AClientThatIsNotTheMasterNeverRunsAClock) {
  GameAssets::Current().IsSinglePlayer->Value = false;  // a room, and this client is not its master
  StartGame();
  // A running clock would have shown about 20 ticks in this time.
  e.RunGameSeconds(2);
  EXPECT_TRUE(ui->times.empty());
  EXPECT_TRUE(log.Contains("Clients shouldnt play smash session", engine::LogLevel::Error));
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

TEST_F(Session, AWholeGameRunsStageAfterStageUntilTheTimeIsUp) {
  StartGame();
  // Counts the summaries already dealt with, so the wait below ends only on a new one and not on
  // those still in the list.
  size_t handled = 0;
  std::vector<SmashStageType> types{session->CurrentSmashStageType};
  std::vector<float> remainingAfterBonus;
  while (controller->gameOvers == 0) {
    ASSERT_TRUE(
        e.RunUntil([&] { return controller->gameOvers > 0 || ui->summaries.size() > handled; }, 60 * 120));
    // The wait may have ended because the time ran out, in which case there is no new summary to
    // go on from.
    if (controller->gameOvers > 0) break;
    ++handled;
    remainingAfterBonus.push_back(session->remainingTime());
    e.Step();  // "Next Stage"
    session->LoadNextSmashStage();
    types.push_back(session->CurrentSmashStageType);
    e.Step();  // "Got it!"
    const size_t ticks = ui->times.size();
    session->ResumeSmashSession();
    ASSERT_EQ(ui->times.size(), ticks + 1);
    EXPECT_FLOAT_EQ(ui->times.back(), remainingAfterBonus.back() - 0.1f)
        << "the clock goes on from the credited time";
  }
  EXPECT_GE(handled, 1u) << "at least one stage was cleared";
  // Both include the opening stage, which StartGame chose before the loop.
  EXPECT_EQ(session->StageCount, static_cast<int>(types.size()));
  for (size_t i = 1; i < types.size(); ++i) {
    EXPECT_NE(types[i], types[i - 1]);
    if (i >= 2) {
      EXPECT_NE(types[i], types[i - 2]);
    }
  }
  EXPECT_EQ(controller->gameOvers, 1);
  EXPECT_EQ(session->state(), SmashSessionState::Over);
  // The clock stops ticking once no more than one step is left, so a small remainder above 0 is
  // normal at the end.
  EXPECT_LE(session->remainingTime(), SmashSessionController::timeStep);
  // One more for every stage cleared, starting from 5: after three clears it would be 8.
  EXPECT_EQ(SmashStage::GoodPropsNeededToClearStage, 5 + static_cast<int>(handled));
}

}  // namespace
}  // namespace game::testing
