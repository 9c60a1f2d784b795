/*
 * Builds the interface scene as one canvas of screens under a UIManager, and wires the throwing
 * pieces into a level scene. Session values are copied out of the current GameAssets first; then
 * the screens are created in order and handed to the manager as handles. A level passes in its
 * existing shooter, controller and props, and gets cues, a touch surface and rat drags attached to
 * them. The callbacks look up static Instance pointers when they fire and do nothing when those
 * are null.
 */
#include "game/scenes/game_ui_scene.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/storage/settings.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_builder.h"
#include "game/scenes/game_screens_builder.h"
#include "game/scenes/menu_screens_builder.h"
#include "game/services/leaderboard_view.h"
#include "game/services/rate_app.h"
#include "game/session/game_assets.h"
#include "game/session/main_controller_multiplayer.h"
#include "game/session/ui_hud.h"
#include "game/throwing/hit_cues.h"
#include "game/throwing/prop_return.h"
#include "game/throwing/shoot_script_multiplayer.h"
#include "game/ui/ui_create_account.h"
#include "game/ui/ui_end_game.h"
#include "game/ui/ui_join_room.h"
#include "game/ui/ui_login.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_menu.h"
#include "game/ui/ui_popup.h"
#include "game/ui/ui_room.h"
#include "game/ui/ui_room_authentication.h"
#include "game/ui/ui_select_region.h"
#include "platform/gestures/gestures.h"

namespace game::scenes {

namespace {

constexpr int kGameScreensOrder = 10;
// The level's own canvas has order 0, so 5 places the cues between it and the screens at 10.
constexpr int kCuesOrder = 5;

// Deduces the component type, so a reference returned by a builder becomes a handle without
// spelling out the screen's class.
template <class T>
engine::Handle<T> HandleTo(T& component) {
  return engine::Handle<T>(&component);
}

}  // namespace

void BuildGameUIScene(engine::Scene& scene) {
  // The manager is the canvas: switching its object off hides every screen, as the reposition
  // button does while the belt is placed again.
  engine::Canvas& canvas = engine::UIBuilder::CreateCanvas("UIManager", kGameScreensOrder, &scene);
  auto& manager = canvas.gameObject().AddComponent<UIManager>();
  GameAssets& assets = GameAssets::Current();
  manager.IsSinglePlayer = assets.IsSinglePlayer;
  manager.IsSoundOn = assets.IsSoundOn;
  manager.Account = assets.Account;
  manager.GameVariables = assets.GameVariables;
  manager.Regions = RegionNames();
  const engine::Settings& settings = engine::Settings::Instance();
  // The manager's own default is also the fallback for the lookup. A configured 0 or negative
  // number fails the check, so that default stays in force and the warning reports it.
  if (const int wait = settings.GetInt("login.signInWaitMs", manager.SignInWaitMs); wait > 0) {
    manager.SignInWaitMs = wait;
  } else {
    engine::Log::Warning("login.signInWaitMs must be above 0; the sign-in is awaited " +
                         std::to_string(manager.SignInWaitMs) + " ms");
  }

  engine::Transform& t = canvas.transform();
  // In draw order: later screens lie over earlier ones.
  manager.BackgroundPanel = HandleTo(BuildBackgroundPanel(t));
  manager.MainMenuScreen = HandleTo(BuildMainMenu(t));
  manager.LobbyScreen = HandleTo(BuildLobby(t));
  manager.JoinRoomScreen = HandleTo(BuildJoinRoomScreen(t));
  manager.CreateRoomScreen = HandleTo(BuildCreateRoomScreen(t));
  manager.LoginScreen = HandleTo(BuildLoginScreen(t));
  manager.CreateAccountScreen = HandleTo(BuildCreateAccountScreen(t));
  manager.SelectRegionScreen = HandleTo(BuildSelectRegionScreen(t));
  manager.InRoomScreen = HandleTo(BuildInRoomScreen(t));
  UIHUD& hud = BuildHudScreen(t);
  // The HUD and the popup are hidden here, whereas the menu builders that end in Hidden() hide
  // their own screens.
  hud.Hide();
  manager.HUDScreen = HandleTo(hud);
  manager.ExitMultiplayerGameButton = HandleTo(BuildExitMultiplayerGameButton(t));
  ARButtons ar = BuildARButtons(t);
  // BuildARButtons fills in both pointers, so they are dereferenced without a check.
  manager.RePositionConveyorButton = HandleTo(*ar.reposition);
  manager.DisableARButton = HandleTo(*ar.disableAR);
  UIEndGame& endGame = BuildEndGameScreen(t);
  manager.EndGameScreen = HandleTo(endGame);
  UIPopup& popup = BuildPopup(t);
  popup.Hide();
  manager.PopupScreen = HandleTo(popup);
  BuildLeaderboardPanel(t);
  // The panel's reference is not captured: the action finds the view through its Instance at the
  // moment of the tap.
  endGame.SetLeaderboardButtonAction([] {
    if (LeaderboardView::Instance) LeaderboardView::Instance->Show();
  });

  auto& rate = scene.CreateGameObject("RateApp").AddComponent<RateApp>();
  rate.ShowInterval = settings.GetInt("rate.showInterval", rate.ShowInterval);
  rate.URL = settings.GetString("rate.url");
  rate.ShowPrompt = [](const std::string& url) {
    if (UIManager::Instance) UIManager::Instance->ShowRateAppPopup(url);
  };

  scene.CreateGameObject("Gestures")
      .AddComponent<platform::GestureRecognizer>(platform::MakeMouseGestureSource());
}

void AddThrowingToLevel(engine::Scene& scene, ShootScriptMultiplayer& shooter,
                        MainControllerMultiplayer& controller,
                        const std::vector<engine::Handle<engine::GameObject>>& props) {
  engine::Canvas& canvas = engine::UIBuilder::CreateCanvas("ThrowCues", kCuesOrder, &scene);
  ThrowCues cues = BuildThrowCues(canvas.transform());
  shooter.gameObject().AddComponent<HitCues>().TextCues = cues.textCues;
  shooter.gameObject().AddComponent<PropReturn>();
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
  // The cues were built on this canvas first, so the surface starts as a later sibling and would
  // lie over them. Moving it to the front of the sibling order puts it behind them.
  surface.transform().SetAsFirstSibling();
  controller.inputImage = engine::Handle<engine::GameObject>(&surface.gameObject());

  for (const auto& handle : props) {
    engine::GameObject* prop = handle.get();
    // An empty handle is skipped before its tag is read, and props with other tags get no drag.
    if (!prop || !prop->CompareTag("Rat")) continue;
    // Each rat's drag reports that rat: the bonus returns the rat that was dragged.
    auto& drag = prop->AddComponent<platform::DragGesture>();
    // The handle is captured by copy because the loop variable refers into the caller's vector,
    // which in BuildLevelScene is a local that is gone by the time a drag starts.
    drag.onDragStarted = [rat = handle] {
      if (MainControllerMultiplayer::Instance) MainControllerMultiplayer::Instance->RatDragStarted(rat.get());
    };
    drag.onDragCompleted = [rat = handle] {
      if (MainControllerMultiplayer::Instance) MainControllerMultiplayer::Instance->RatDragBonus(rat.get());
    };
  }
}

}  // namespace game::scenes
