// The game's road from the main menu and back, twice, through the pointer a player uses: a game
// left from the pause dialog, then a game played to its end, the rate prompt, the advert, and the
// main menu again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "apps/sortsmash/autoplay_mode.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input_simulator.h"
#include "engine/storage/player_prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_module.h"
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
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/dialogs_fake.h"
#include "player_data_sandbox.h"

namespace app {
namespace {

using game::UIManager;

class MenuRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    // One finished game counted before, so that this run's first finished game is prompted.
    engine::PlayerPrefs::SetInt(game::RateApp::kGameOpenedKey, 1);
    engine::PlayerPrefs::SetInt(game::RateApp::kHasRatedKey, 0);
    platform::SetDialogService(dialogs);
    platform::Advertising::Install(ads);
    engine::Application::SetUrlOpener([](const std::string&) { return true; });
    engine::Application::SetReachabilityOverride([] { return engine::NetworkReachability::NotReachable; });
    ASSERT_TRUE(StartAtMainMenu(e));
    ui = UIManager::Instance;
    game::RateApp::Instance->ShowInterval = 1;
    ASSERT_TRUE(dialogs->Press("Okay"));
  }
  void TearDown() override {
    platform::SetDialogService(nullptr);
    engine::Application::SetUrlOpener(nullptr);
    engine::Application::SetReachabilityOverride(nullptr);
    engine::Time::SetTimeScale(1);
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
  bool AtTheMainMenu() { return ui->MainMenuScreen->IsVisible() && Reachable(Play()); }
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
  std::shared_ptr<platform::RecordingDialogService> dialogs =
      std::make_shared<platform::RecordingDialogService>();
  std::shared_ptr<platform::HouseAdvertising> ads =
      std::make_shared<platform::HouseAdvertising>(platform::HouseAdvertOptions{0.5, 3.0});
  engine::InputSimulator input;
  UIManager* ui = nullptr;
};

TEST_F(MenuRoad, QuitFromThePauseThenAWholeGameThenBackToTheMenu) {
  ASSERT_TRUE(AtTheMainMenu());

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

  ASSERT_TRUE(e.RunUntil([&] { return Title() == "Rate us!"; }, 60));
  EXPECT_FALSE(ui->EndGameScreen->IsVisible());
  TapWhenThere("Remind me later");
  ASSERT_TRUE(ui->EndGameScreen->IsVisible());
  EXPECT_EQ(engine::PlayerPrefs::GetInt(game::RateApp::kGameOpenedKey), 2);
  EXPECT_EQ(engine::PlayerPrefs::GetInt(game::RateApp::kHasRatedKey), 0);
  Tap(ui->EndGameScreen->QuitToRoom.get());
  SitOutTheAdvert();
  EXPECT_TRUE(AtTheMainMenu());
  EXPECT_FALSE(ui->EndGameScreen->IsVisible());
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
