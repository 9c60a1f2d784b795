#include "game/scenes/game_ui_scene.h"

#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_builder.h"
#include "game/scenes/game_screens_builder.h"
#include "game/services/leaderboard_view.h"
#include "game/session/game_assets.h"
#include "game/session/main_controller_multiplayer.h"
#include "game/session/ui_hud.h"
#include "game/throwing/shoot_script_multiplayer.h"
#include "game/ui/ui_end_game.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_popup.h"
#include "platform/gestures/gestures.h"

namespace game::scenes {

namespace {

constexpr int kGameScreensOrder = 10;
constexpr int kCuesOrder = 5;

}  // namespace

void BuildGameUIScene(engine::Scene& scene) {
  engine::GameObject& root = scene.CreateGameObject("UIManager");
  auto& manager = root.AddComponent<UIManager>();
  manager.IsSinglePlayer = GameAssets::Current().IsSinglePlayer;

  engine::Canvas& canvas = engine::UIBuilder::CreateCanvas("UICanvas", kGameScreensOrder, &scene);
  UIHUD& hud = BuildHudScreen(canvas.transform());
  UIPopup& popup = BuildPopup(canvas.transform());
  manager.HUDScreen = engine::Handle<UIHUD>(&hud);
  manager.Popup = engine::Handle<UIPopup>(&popup);
  hud.SetPauseButtonAction([ui = engine::Handle<UIManager>(&manager)] {
    if (ui) ui->PauseGame();
  });
  hud.Hide();
  popup.Hide();
  UIEndGame& endGame = BuildEndGameScreen(canvas.transform());
  manager.EndGameScreen = engine::Handle<UIEndGame>(&endGame);
  BuildLeaderboardPanel(canvas.transform());
  endGame.SetLeaderboardButtonAction([] {
    if (LeaderboardView::Instance) LeaderboardView::Instance->Show();
  });

  scene.CreateGameObject("Gestures")
      .AddComponent<platform::GestureRecognizer>(platform::MakeMouseGestureSource());
}

void AddThrowingToLevel(engine::Scene& scene, ShootScriptMultiplayer& shooter,
                        MainControllerMultiplayer& controller,
                        const std::vector<engine::Handle<engine::GameObject>>& props) {
  engine::Canvas& canvas = engine::UIBuilder::CreateCanvas("ThrowCues", kCuesOrder, &scene);
  ThrowCues cues = BuildThrowCues(canvas.transform());
  shooter.TextCues = cues.textCues;
  shooter.SwipeRatCue = cues.swipeRatCue;

  controller.IsSingleplayer = GameAssets::Current().IsSinglePlayer;
  controller.BonusTextCue = cues.bonusTextCue;
  // The game scene's own sound holder: switching it off at the end of a game leaves the sound
  // manager, which outlives the game, playing the end-of-game screen's clicks.
  controller.Sounds = engine::Handle<engine::GameObject>(&scene.CreateGameObject("Sounds"));
  // The touch surface that takes the player's swipes: a full-screen, see-through rectangle that
  // lets taps through to the game.
  engine::Image& surface = engine::UIBuilder::CreatePanel(canvas.transform(), "TouchSurface",
                                                          engine::UILayout::Fill(), engine::Color::Clear());
  surface.raycastTarget = false;
  surface.transform().SetAsFirstSibling();
  controller.inputImage = engine::Handle<engine::GameObject>(&surface.gameObject());

  for (const auto& handle : props) {
    engine::GameObject* prop = handle.get();
    if (!prop || !prop->CompareTag("Rat")) continue;
    auto& drag = prop->AddComponent<platform::DragGesture>();
    drag.onDragStarted = [] {
      if (MainControllerMultiplayer::Instance) MainControllerMultiplayer::Instance->RatDragStarted();
    };
    drag.onDragCompleted = [] {
      if (MainControllerMultiplayer::Instance) MainControllerMultiplayer::Instance->RatDragBonus();
    };
  }
}

}  // namespace game::scenes
