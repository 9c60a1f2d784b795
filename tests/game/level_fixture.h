// A game as the player gets it: the AR scene with the belt placed, the persistent scene, and "Level" from
// the real builders, on the virtual clock, with recording stand-ins for the UI manager (whose scene
// comes later) and the analytics service.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/physics/rigidbody.h"
#include "game/ar/ar_game_plane_manager.h"
#include "game/conveyor/belt_speed.h"
#include "game/conveyor/check_prop.h"
#include "game/conveyor/conveyor_belt_manager.h"
#include "game/conveyor/place_trash_on_belt.h"
#include "game/scenes/ar_scene.h"
#include "game/scenes/build_list.h"
#include "game/session/game_assets.h"
#include "game/session/game_score.h"
#include "game/session/main_controller_multiplayer.h"
#include "game/session/smash_session_controller.h"
#include "game/session/smash_stage.h"
#include "game/session/sound_manager.h"
#include "game/throwing/shoot_script_multiplayer.h"
#include "game/ui/ui_manager.h"
#include "platform/analytics/analytics.h"
#include "platform/analytics/analytics_fake.h"
#include "player_data_sandbox.h"

namespace game::testing {

class RecordingUIManager : public UIManager {
 public:
  std::vector<float> times;
  std::vector<std::pair<int, std::string>> setLeaveTexts;
  std::vector<std::pair<int, std::string>> updateLeaveTexts;
  std::vector<int> thumbnails;
  std::vector<std::pair<float, int>> summaries;

  void UpdateTimeOnHUD(float time) override { times.push_back(time); }
  void SetLeaveText(int left, const std::string& objective) override {
    setLeaveTexts.emplace_back(left, objective);
  }
  void UpdateLeaveText(int left, const std::string& goodProp) override {
    updateLeaveTexts.emplace_back(left, goodProp);
  }
  void UpdateThumbnails(int index) override { thumbnails.push_back(index); }
  void ShowSummaryScreen(float timeBonus, int bad) override { summaries.emplace_back(timeBonus, bad); }
};

class RecordingGameController : public MainControllerMultiplayer {
 public:
  int gameOvers = 0;
  double gameOverTime = -1;
  void GameOver() override {
    ++gameOvers;
    gameOverTime = engine::Time::timeAsDouble();
  }
};

class RecordingSoundManager : public SoundManager {
 public:
  std::vector<std::string> calls;
  void PlayCorrectItemCollectedSound() override { calls.push_back("CorrectItemCollected"); }
  void PlayIntroSound() override { calls.push_back("Intro"); }
  void PlayLevelCompletedSound() override { calls.push_back("LevelCompleted"); }
  void PlayConveyorBackgroundSound() override { calls.push_back("ConveyorBackground"); }
  void PlayEndSessionBeepSound() override { calls.push_back("EndSessionBeep"); }
  void PlayEndSessionSound() override { calls.push_back("EndSession"); }
  void StopConveyorBackgroundSound() override { calls.push_back("StopConveyorBackground"); }
  void StopEndSessionBeepSound() override { calls.push_back("StopEndSessionBeep"); }
  int Count(const std::string& name) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), name));
  }
};

// Puts a recording component in place of the scene's own, which goes at the end of the frame.
template <class Spy, class Original>
Spy& Replace(Original& original) {
  Spy& spy = original.gameObject().template AddComponent<Spy>();
  engine::Destroy(&original);
  return spy;
}

class LevelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    SmashStage::GoodPropsNeededToClearStage = 5;
    GameScore::Reset("test setup");
    BeltSpeed::Set(1.0f, "test setup");
    ShootScriptMultiplayer::SetCanShoot(true, "test setup");
    engine::Random::InitState(seed);
    analytics = std::make_shared<platform::RecordingAnalytics>();
    platform::Analytics::Install(analytics);
    scenes::InstallGameScenes(e);
    e.scenes().LoadSceneNow(scenes::kARSceneIndex);
    // No scan: the belt stands with its top at the origin, as placed.
    ARGamePlaneManager::Instance->PlaceWithoutScanning({0, -scenes::kBeltRestHeight, 0});
    e.Step();  // the belt's start-up loads the persistent scene
    // A second manager removes itself while one is Instance, so the spy takes the place first.
    SoundManager& original = *SoundManager::Instance;
    SoundManager::Instance = nullptr;
    sound = &Replace<RecordingSoundManager>(original);

    GameAssets::Current().IsSinglePlayer->Value = true;
    ui = &engine::GameObject::Create("UIManager").AddComponent<RecordingUIManager>();
    ui->IsSinglePlayer = GameAssets::Current().IsSinglePlayer;
    e.Step();
    if (loadLevel) LoadLevel();
  }

  void LoadLevel() {
    level = e.scenes().LoadSceneNow(scenes::kLevelSceneIndex, engine::LoadSceneMode::Additive);
    session = SmashSessionController::Instance;
    controller = &Replace<RecordingGameController>(*MainControllerMultiplayer::Instance);
    e.Step();
  }

  SmashStage& Stage(SmashStageType type) {
    for (auto& s : session->SmashStages)
      if (s->Type == type) return *s;
    throw std::runtime_error("no stage");
  }
  engine::Transform& PropsOnBelt() { return ConveyorBeltManager::Instance->PropsOnBelt->transform(); }

  // Points the spawner at `type`'s pools without starting its spawn routine: a client that does
  // not run the session only prepares the lists.
  SmashStage& PrepareStage(SmashStageType type) {
    session->CurrentSmashStageType = type;
    BoolSO& singlePlayer = *GameAssets::Current().IsSinglePlayer;
    singlePlayer.Value = false;
    Stage(type).StartSmashStage();
    singlePlayer.Value = true;
    return Stage(type);
  }

  // The session as the UI manager starts it: choose the first stage, confirm its objective.
  void StartGame() {
    session->LoadNextSmashStage();
    e.Step();
    session->StartSmashSession();
  }

  static bool FullyFrozen(engine::GameObject& prop) {
    auto* body = prop.GetComponent<engine::Rigidbody>();
    return body && body->constraints() == engine::RigidbodyConstraints::FreezeAll;
  }
  static bool Unconstrained(engine::GameObject& prop) {
    auto* body = prop.GetComponent<engine::Rigidbody>();
    return body && body->constraints() == engine::RigidbodyConstraints::None;
  }

  uint64_t seed = 7;
  bool loadLevel = true;
  engine::LogCapture log;
  testing_support::PlayerDataSandbox playerData;
  engine::Engine e;
  std::shared_ptr<platform::RecordingAnalytics> analytics;
  RecordingSoundManager* sound = nullptr;
  RecordingUIManager* ui = nullptr;
  RecordingGameController* controller = nullptr;
  engine::Scene* level = nullptr;
  SmashSessionController* session = nullptr;
};

}  // namespace game::testing
