// The game's whole road through the pointer a player uses, on the real scenes: the start-up and
// its safety warning, the scan and the belt's placement (by touch, or guided step by step), the
// main menu, a game left from the pause dialog, a game played to its end, the rate prompt, the
// advert, and the main menu again; and the belt placed a second time from the menu.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "apps/sortsmash/autoplay_mode.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/graphics/camera.h"
#include "engine/input/input_simulator.h"
#include "engine/physics/physics.h"
#include "engine/storage/player_prefs.h"
#include "engine/storage/settings.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_module.h"
#include "game/ar/ar_game_plane_manager.h"
#include "game/ar/progression_controller.h"
#include "game/conveyor/conveyor_belt_manager.h"
#include "game/scenes/build_list.h"
#include "game/services/rate_app.h"
#include "game/session/smash_session_controller.h"
#include "game/session/ui_hud.h"
#include "game/ui/ui_end_game.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_menu.h"
#include "game/ui/ui_popup.h"
#include "platform/ads/ads.h"
#include "platform/ads/ads_house.h"
#include "platform/ar/ar_session.h"
#include "platform/ar/ar_tracker_simulated.h"
#include "player_data_sandbox.h"

namespace app {
namespace {

using game::ARGamePlaneManager;
using game::PlacementStage;
using game::UIManager;

class MenuRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    // One finished game counted before, and a prompt after every finished game from then on.
    engine::PlayerPrefs::SetInt(game::RateApp::kGameOpenedKey, 1);
    engine::PlayerPrefs::SetInt(game::RateApp::kHasRatedKey, 0);
    engine::Settings& settings = engine::Settings::Instance();
    previousInterval = settings.GetString("rate.showInterval", "3");
    previousPlacement = settings.GetString("placement", "touch");
    settings.Set("rate.showInterval", "1");
    platform::Advertising::Install(ads);
    engine::Application::SetUrlOpener([](const std::string&) { return true; });
    engine::Application::SetReachabilityOverride([] { return engine::NetworkReachability::NotReachable; });
    platform::InstallArTracker(std::make_unique<platform::SimulatedArTracker>());
  }
  void TearDown() override {
    engine::Settings::Instance().Set("rate.showInterval", previousInterval);
    engine::Settings::Instance().Set("placement", previousPlacement);
    engine::Application::SetUrlOpener(nullptr);
    engine::Application::SetReachabilityOverride(nullptr);
    engine::Time::SetTimeScale(1);
  }

  // The start-up: the AR scene, where the phone game starts; the safety warning comes up over it.
  void StartUp(const std::string& placement) {
    engine::Settings::Instance().Set("placement", placement);
    game::scenes::InstallGameScenes(e);
    ASSERT_NE(e.scenes().LoadSceneNow(game::scenes::kARSceneIndex), nullptr);
    TapWhenThere("Okay", 60);
    EXPECT_EQ(engine::Find("NativeDialog"), nullptr);
    manager = ARGamePlaneManager::Instance;
    ASSERT_NE(manager, nullptr);
  }
  // The scan: the phone looks at the table until a surface is ready.
  void Scan() {
    EXPECT_EQ(manager->PlacementText->text, ARGamePlaneManager::kScanText);
    EXPECT_FALSE(manager->PlayButton->gameObject().activeInHierarchy());
    ASSERT_TRUE(e.RunUntil([&] { return !manager->ArController->surfaces().empty(); }, 60 * 10));
    e.RunFrames(2);
  }
  // Touch placement: a touch on the surface puts the marker there; Play places the belt. The first
  // time the middle of the picture is on the table; once a belt stands there, a spot beside it.
  void PlaceByTouch() {
    const engine::Vector2 at = SpotOnTheSurface();
    input.Move(at);
    e.Step();
    input.Tap(at);
    e.RunFrames(3);
    ASSERT_TRUE(Reachable(manager->PlayButton.get())) << "the touch hit the surface";
    Tap(manager->PlayButton.get());
  }
  // The point nearest the middle of the picture where a touch's ray meets the surface first.
  engine::Vector2 SpotOnTheSurface() {
    engine::Camera* camera = engine::Camera::main();
    const engine::Vector2 screen = e.screenSize();
    engine::Vector2 best = screen * 0.5f;
    float bestDistance = 1e9f;
    for (float fx = 0.05f; fx < 1; fx += 0.05f)
      for (float fy = 0.05f; fy < 1; fy += 0.05f) {
        const engine::Vector2 p{screen.x * fx, screen.y * fy};
        engine::RaycastHit hit;
        if (!camera ||
            !engine::Physics::Raycast(camera->ScreenPointToRay({p.x, p.y, 0}), engine::Physics::kInfinity,
                                      hit) ||
            !hit.gameObject || hit.gameObject->name != platform::ARSession::kSurfacePlaneName)
          continue;
        const float d = (p - screen * 0.5f).Magnitude();
        if (d < bestDistance) {
          bestDistance = d;
          best = p;
        }
      }
    return best;
  }
  // The screens come in with the main menu once the belt stands.
  void ReachTheMainMenu() {
    ASSERT_TRUE(e.RunUntil([&] { return UIManager::Instance && AtTheMainMenu(); }, 120));
    ui = UIManager::Instance;
    EXPECT_TRUE(game::ConveyorBeltManager::Instance->gameObject().activeInHierarchy());
  }

  bool Reachable(engine::Button* b) {
    if (!b || !b->IsInteractable()) return false;
    engine::Vector2 at = engine::RectTransform::ScreenRectOf(b->gameObject()).center();
    return engine::UIModule::SelectableFor(engine::UIModule::Get()->Raycast(at)) == b;
  }
  engine::Button* Captioned(const std::string& caption) {
    for (engine::Button* b : engine::FindObjectsOfType<engine::Button>())
      if (b->caption() && b->caption()->text == caption && Reachable(b)) return b;
    return nullptr;
  }
  void Tap(engine::Button* b) {
    ASSERT_TRUE(Reachable(b));
    input.Tap(engine::RectTransform::ScreenRectOf(b->gameObject()).center());
    e.RunFrames(2);
  }
  // Waits for a button the player would tap, then taps it.
  void TapWhenThere(const std::string& caption, int frames = 600) {
    ASSERT_TRUE(e.RunUntil([&] { return Captioned(caption) != nullptr; }, frames)) << caption;
    Tap(Captioned(caption));
  }
  engine::Button* Play() { return ui->MainMenuScreen->FindButton(UIManager::kSingleplayerButton); }
  bool AtTheMainMenu() {
    UIManager* m = UIManager::Instance;
    return m && m->MainMenuScreen && m->MainMenuScreen->IsVisible() &&
           Reachable(m->MainMenuScreen->FindButton(UIManager::kSingleplayerButton));
  }
  bool LevelLoaded() { return e.scenes().GetSceneByName(game::scenes::kLevelSceneName) != nullptr; }
  std::string Title() {
    game::UIPopup* p = ui->PopupScreen.get();
    return p && p->IsVisible() && p->gameObject().activeInHierarchy() ? p->TitleLabel->text : "";
  }
  // The advert after leaving a game: it covers the menu until its countdown has run and it is closed.
  void SitOutTheAdvert() {
    ASSERT_TRUE(e.RunUntil([] { return engine::Find("HouseAdvert") != nullptr; }, 120));
    EXPECT_FALSE(Reachable(Play()));
    TapWhenThere("Close");
    EXPECT_EQ(engine::Find("HouseAdvert"), nullptr);
  }

  engine::LogCapture log;
  testing_support::PlayerDataSandbox playerData;
  engine::Engine e;
  std::string previousInterval, previousPlacement;
  std::shared_ptr<platform::HouseAdvertising> ads =
      std::make_shared<platform::HouseAdvertising>(platform::HouseAdvertOptions{0.5, 3.0});
  engine::InputSimulator input;
  ARGamePlaneManager* manager = nullptr;
  UIManager* ui = nullptr;
};

TEST_F(MenuRoad, FromTheStartThroughATouchPlacementToAGameQuitFromThePauseThenAWholeGame) {
  StartUp("touch");
  Scan();
  EXPECT_EQ(manager->PlacementText->text, ARGamePlaneManager::kTouchText);
  PlaceByTouch();
  ReachTheMainMenu();
  EXPECT_EQ(game::RateApp::Instance->ShowInterval, 1) << "from the setting";

  // A game left half-way.
  Tap(Play());
  TapWhenThere("Got it!");
  e.RunGameSeconds(2);
  Tap(ui->HUDScreen->Pause.get());
  EXPECT_EQ(Title(), "Pause");
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  TapWhenThere("Quit to menu");
  EXPECT_FALSE(LevelLoaded());
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_EQ(game::ConveyorBeltManager::Instance->PropsOnBelt->transform().childCount(), 0);
  SitOutTheAdvert();
  ASSERT_TRUE(AtTheMainMenu());
  EXPECT_EQ(engine::PlayerPrefs::GetInt(game::RateApp::kGameOpenedKey), 1) << "a game left is not counted";

  // A game to its end: the player confirms every dialog and lets the clock run out.
  Tap(Play());
  ASSERT_TRUE(e.RunUntil(
      [&] {
        if (engine::Button* b = Captioned("Got it!")) Tap(b);
        if (engine::Button* b = Captioned("Next Stage")) Tap(b);
        return ui->EndGameScreen->IsVisible();
      },
      60 * 60 * 5));
  EXPECT_FALSE(LevelLoaded());
  EXPECT_FALSE(ui->HUDScreen->IsVisible());

  // The prompt never comes over the end-of-game screen: it comes as the player leaves it.
  e.RunGameSeconds(1.0);
  EXPECT_TRUE(ui->EndGameScreen->IsVisible());
  EXPECT_NE(Title(), "Rate us!");
  Tap(ui->EndGameScreen->QuitToRoom.get());
  ASSERT_TRUE(e.RunUntil([&] { return Title() == "Rate us!"; }, 60));
  EXPECT_FALSE(ui->EndGameScreen->IsVisible());
  TapWhenThere("Remind me later");
  EXPECT_EQ(engine::PlayerPrefs::GetInt(game::RateApp::kGameOpenedKey), 2);
  EXPECT_EQ(engine::PlayerPrefs::GetInt(game::RateApp::kHasRatedKey), 0);
  SitOutTheAdvert();
  EXPECT_TRUE(AtTheMainMenu());
  EXPECT_FALSE(ui->EndGameScreen->IsVisible());
}

TEST_F(MenuRoad, TheGuidedPlacementStepByStepToTheMainMenu) {
  StartUp("guided");
  Scan();
  game::ProgressionController* tutorial = game::ProgressionController::Instance;
  ASSERT_NE(tutorial, nullptr);
  struct Step {
    PlacementStage shown;
    const char* caption;
  };
  for (Step step : {Step{PlacementStage::MoveSides, "Next"}, Step{PlacementStage::MoveUpDown, "Next"},
                    Step{PlacementStage::Scale, "Next"}, Step{PlacementStage::Rotate, "Play"}}) {
    ASSERT_EQ(tutorial->stage(), step.shown) << static_cast<int>(step.shown);
    ASSERT_TRUE(Reachable(tutorial->Play.get()));
    EXPECT_EQ(tutorial->Play->caption()->text, step.caption);
    EXPECT_FALSE(UIManager::Instance) << "no screens before the belt stands";
    Tap(tutorial->Play.get());
  }
  EXPECT_EQ(tutorial->stage(), PlacementStage::Final);
  ReachTheMainMenu();
  Tap(Play());
  TapWhenThere("Got it!");
  EXPECT_TRUE(LevelLoaded());
}

// "Move belt" on the menu hides the screens and starts the placement over; the second placement
// brings the same screens back, with "AR off" offered again, and loads no second copy of them.
TEST_F(MenuRoad, ASecondPlacementBringsTheScreensBackWithTheDisableARButton) {
  StartUp("touch");
  Scan();
  PlaceByTouch();
  ReachTheMainMenu();
  TapWhenThere("Move belt");
  EXPECT_FALSE(ui->gameObject().activeSelf());
  EXPECT_EQ(manager->PlacementText->text, ARGamePlaneManager::kTouchText) << "the surface is known: no scan";
  // Whatever the screens showed when they went, the button's state comes from this placement.
  ui->DisableARButton->gameObject().SetActive(false);
  e.RunFrames(2);
  PlaceByTouch();
  e.RunFrames(2);
  EXPECT_EQ(UIManager::Instance, ui);
  EXPECT_TRUE(ui->gameObject().activeSelf());
  EXPECT_TRUE(ui->DisableARButton->gameObject().activeSelf());
  EXPECT_TRUE(Reachable(Captioned("AR off")));
  ASSERT_TRUE(AtTheMainMenu());

  // Once AR is off it is not offered again, and the belt is not moved again.
  TapWhenThere("AR off");
  EXPECT_FALSE(manager->AREnabled);
  EXPECT_EQ(Captioned("AR off"), nullptr);
  EXPECT_EQ(Captioned("Move belt"), nullptr);
}

// The bot's own road: the screens it reports, in order, for two games in a row.
TEST(AutoplayRoad, TwoGamesFromTheMenuListTheirScreensInOrder) {
  engine::LogCapture quiet;
  testing_support::PlayerDataSandbox playerData;
  AutoplayResult result = PlayAutoplayGames(4, false, 2);
  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.games, 2);
  std::vector<std::string> road;
  for (const std::string& s : result.screens)
    if (s != "Objective" && s != "HUD" && s != "StageSummary") road.push_back(s);
  EXPECT_EQ(road, (std::vector<std::string>{"SafetyWarning", "MainMenu", "EndGame", "Advert", "MainMenu",
                                            "EndGame", "Advert", "MainMenu"}));
  EXPECT_NE(result.ToJson().find("\"screens\":[\"SafetyWarning\",\"MainMenu\",\"Objective\",\"HUD\""),
            std::string::npos);
}

}  // namespace
}  // namespace app
