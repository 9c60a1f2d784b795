// The game's screens as the player gets them: the AR scene with the belt placed, the persistent
// scene and the real "UI" scene from the build list, loaded as the belt's placement loads it, on
// the virtual clock. Taps go through the input simulator to whatever lies under the pointer. House adverts,
// recorded analytics, native dialogs and web addresses, and player data in a fresh directory.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/input/input_simulator.h"
#include "engine/storage/settings.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_module.h"
#include "game/ar/ar_game_plane_manager.h"
#include "game/conveyor/check_prop.h"
#include "game/scenes/build_list.h"
#include "game/scenes/game_ui_scene.h"
#include "game/session/game_score.h"
#include "game/session/main_controller_multiplayer.h"
#include "game/session/smash_session_controller.h"
#include "game/session/smash_stage.h"
#include "game/session/ui_hud.h"
#include "game/throwing/shoot_script_multiplayer.h"
#include "game/ui/ui_end_game.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_menu.h"
#include "game/ui/ui_popup.h"
#include "platform/ads/ads.h"
#include "platform/ads/ads_house.h"
#include "platform/analytics/analytics.h"
#include "platform/analytics/analytics_fake.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/dialogs_fake.h"
#include "player_data_sandbox.h"
#include "silent_udp_port.h"

namespace game::testing {

class UISceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ShootScriptMultiplayer::SetCanShoot(true, "test setup");
    ShootScriptMultiplayer::SetTarget(nullptr, "test setup");
    MainControllerMultiplayer::SetDonotHitRat(false, "test setup");
    SmashStage::GoodPropsNeededToClearStage = 5;
    GameScore::Reset("test setup");
    engine::Random::InitState(3);
    platform::Analytics::Install(analytics);
    platform::Advertising::Install(ads);
    platform::SetDialogService(dialogs);
    engine::Application::SetUrlOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    engine::Application::SetReachabilityOverride([] { return engine::NetworkReachability::NotReachable; });
    // No room service answers the screens' tests, and they hear so quickly.
    ASSERT_NE(silentRooms.port(), 0);
    engine::Settings::Instance().Set("rooms.port", std::to_string(silentRooms.port()));
    engine::Settings::Instance().Set("rooms.connectTimeoutMs", "100");
    scenes::InstallGameScenes(e);
    e.scenes().LoadSceneNow(scenes::kARSceneIndex);
    e.RunFrames(2);
    // The belt placed at once, as a finished placement leaves it, then its screens.
    ar = ARGamePlaneManager::Instance;
    ASSERT_NE(ar, nullptr);
    ar->PlaceWithoutScanning({0, 0, 0});
    dialogs->Press("Okay");  // the safety warning of the AR scene
    BeforeTheScreens();
    e.scenes().LoadSceneNow(scenes::kUISceneName, engine::LoadSceneMode::Additive);
    e.RunFrames(2);
    ui = UIManager::Instance;
    ASSERT_NE(ui, nullptr);
    // The first sign-in's name question has tests of its own; the others go straight on.
    ui->AskForDisplayName = askForName;
    popup = ui->PopupScreen.get();
  }
  void TearDown() override {
    engine::Application::SetUrlOpener(nullptr);
    engine::Application::SetReachabilityOverride(nullptr);
    platform::SetDialogService(nullptr);
    engine::Time::SetTimeScale(1);
    ShootScriptMultiplayer::SetCanShoot(true, "test setup");
    ShootScriptMultiplayer::SetTarget(nullptr, "test setup");
  }
  // Player data a test wants in place before the screens start.
  virtual void BeforeTheScreens() {}

  // The button under its own middle, if a tap there reaches it.
  bool Reachable(engine::Button* button) {
    if (!button || !button->IsInteractable()) return false;
    engine::Vector2 point = engine::RectTransform::ScreenRectOf(button->gameObject()).center();
    return engine::UIModule::SelectableFor(engine::UIModule::Get()->Raycast(point)) == button;
  }
  engine::Button* ButtonCaptioned(const std::string& caption) {
    for (engine::Button* b : engine::FindObjectsOfType<engine::Button>())
      if (b->caption() && b->caption()->text == caption && Reachable(b)) return b;
    return nullptr;
  }
  // Taps the button a player would tap; fails the test when it is not there to tap.
  void Tap(engine::Button* button) {
    ASSERT_TRUE(Reachable(button)) << (button ? button->gameObject().name : std::string("no button"));
    input.Tap(engine::RectTransform::ScreenRectOf(button->gameObject()).center());
    e.RunFrames(2);
  }
  void Tap(const std::string& caption) {
    engine::Button* button = ButtonCaptioned(caption);
    ASSERT_NE(button, nullptr) << "no reachable button \"" << caption << "\"";
    Tap(button);
  }
  void TapMenu(const char* name) { Tap(ui->MainMenuScreen->FindButton(name)); }

  std::string PopupTitle() const {
    if (!popup || !popup->IsVisible() || !popup->gameObject().activeInHierarchy()) return "";
    return popup->TitleLabel && popup->TitleLabel->gameObject().activeInHierarchy() ? popup->TitleLabel->text
                                                                                    : "(no title)";
  }
  bool WaitFor(const std::function<bool()>& done, int frames = 600) { return e.RunUntil(done, frames); }

  // The main menu's play button up to the first objective.
  void StartGame() {
    TapMenu(UIManager::kSingleplayerButton);
    ASSERT_TRUE(WaitFor([&] { return PopupTitle().ends_with(" Stage"); }));
  }
  // "Got it!" and the clock running.
  void Play() {
    Tap("Got it!");
    ASSERT_TRUE(WaitFor([] {
      return SmashSessionController::Instance &&
             SmashSessionController::Instance->state() == SmashSessionState::Running;
    }));
  }
  bool ThrowsHeld() const {
    return !ShootScriptMultiplayer::Instance || ShootScriptMultiplayer::Instance->isPaused;
  }
  bool LevelLoaded() { return e.scenes().GetSceneByName(scenes::kLevelSceneName) != nullptr; }
  engine::GameObject* Advert() { return engine::Find("HouseAdvert"); }

  engine::LogCapture log;
  testing_support::PlayerDataSandbox playerData;
  testing_support::SilentUdpPort silentRooms;  // outlives the engine and its room client
  engine::Engine e;
  std::shared_ptr<platform::RecordingAnalytics> analytics = std::make_shared<platform::RecordingAnalytics>();
  std::shared_ptr<platform::HouseAdvertising> ads =
      std::make_shared<platform::HouseAdvertising>(platform::HouseAdvertOptions{0.5, 2.0});
  std::shared_ptr<platform::RecordingDialogService> dialogs =
      std::make_shared<platform::RecordingDialogService>();
  std::vector<std::string> opened;
  engine::InputSimulator input;
  ARGamePlaneManager* ar = nullptr;
  UIManager* ui = nullptr;
  bool askForName = false;  // set before SetUp for the name question
  UIPopup* popup = nullptr;
};

}  // namespace game::testing
