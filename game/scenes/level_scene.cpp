/*
 * Assembles the scene of one game: three stages with their prop pools, then the session
 * controller, the spawner, the game controller and the shooter that work on them. The stages come
 * first because they fill the one prop list that the network views, the spawner, the prop
 * configuration and the throwing setup are given afterwards. The stages also share one end event,
 * and a listener beside the session controller turns it into the end of the session. GameAssets
 * must hold the current game's mode before this runs.
 */
#include "game/scenes/level_scene.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/box_collider.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_builder.h"
#include "game/conveyor/configure_props.h"
#include "game/conveyor/place_trash_on_belt.h"
#include "game/conveyor/scene_prop_manager.h"
#include "game/multiplayer/network_ids.h"
#include "game/scenes/feedback_layer.h"
#include "game/scenes/game_ui_scene.h"
#include "game/scenes/prop_templates.h"
#include "game/session/game_assets.h"
#include "game/session/game_event_listener.h"
#include "game/session/main_controller_multiplayer.h"
#include "game/session/smash_session_controller.h"
#include "game/session/smash_stage.h"
#include "game/throwing/move_player_object.h"
#include "game/throwing/shoot_script_multiplayer.h"
#include "game/ui/input_image_handler.h"

namespace game::scenes {

namespace {

using engine::GameObject;
using engine::Handle;

// One kind of prop in a stage's pool. The template name is only a view, so the text behind it has
// to outlive the BuildStage call.
struct PoolEntry {
  std::string_view templateName;
  std::string baseName;  // numbered "name (1)", "name (2)", ...
  // The tag depends on the stage as well as the template: a soda can is "Metal" in the metal stage
  // but "SodaCan" in the other two.
  std::string tag;
  int count;
};

// Creates a stage and appends its props to allProps without clearing it, so successive calls build
// up one list in call order.
SmashStage& BuildStage(engine::Scene& scene, std::string name, SmashStageType type,
                       const std::vector<PoolEntry>& pool, std::shared_ptr<GameEventSO> stageEnded,
                       std::vector<Handle<GameObject>>& allProps) {
  GameObject& object = scene.CreateGameObject(std::move(name));
  object.transform().SetPosition({0, kStagesDepth, 0});
  auto& stage = object.AddComponent<SmashStage>();
  stage.Type = type;
  // The pointer arrived by value, so moving it here gives this stage its own share of the event
  // and leaves the caller's pointer intact.
  stage.SetStageEndedEvent(std::move(stageEnded));
  object.AddComponent<ScenePropManager>();
  // Numbering starts at 1, so an entry for two rats makes "Rat (1)" and "Rat (2)". The suffix also
  // supplies the space after "soda_can" that the hit rules look for. Names repeat between stages,
  // so a name alone does not identify a prop in the scene.
  for (const PoolEntry& entry : pool)
    for (int i = 1; i <= entry.count; ++i)
      allProps.emplace_back(PlaceWaitingProp(object.transform(), entry.templateName,
                                             entry.baseName + " (" + std::to_string(i) + ")", entry.tag));
  return stage;
}

}  // namespace

void BuildLevelScene(engine::Scene& scene) {
  auto stageEnded = std::make_shared<GameEventSO>();
  // Ends up with 18 glass-stage props, then 16 from the metal stage and 18 from the plastic one,
  // 52 in total. Reordering the stages or the pool entries changes which position a prop has.
  std::vector<Handle<GameObject>> allProps;

  // The stages: good props tagged with the stage's material, and every other kind to be smashed.
  // Names carry the fragments the hit rules look for ("soda_can ", "Oil", "PET", ...).
  SmashStage& glass = BuildStage(scene, "GlassStage", SmashStageType::Glass,
                                 {{kGlassBottle, "Glass_bottle", "Glass", 6},
                                  {kSodaCan, "soda_can", "SodaCan", 3},
                                  {kOilCan, "Oil_can", "OilCan", 3},
                                  {kApple, "Apple", "Fruits", 2},
                                  {kBanana, "Banana", "Fruits", 2},
                                  {kRat, "Rat", "Rat", 2}},
                                 stageEnded, allProps);
  SmashStage& metal = BuildStage(scene, "MetalStage", SmashStageType::Metal,
                                 {{kSodaCan, "soda_can", "Metal", 3},
                                  {kOilCan, "Oil_can", "Metal", 3},
                                  {kGlassBottle, "Glass_bottle", "Glass", 4},
                                  {kApple, "Apple", "Fruits", 2},
                                  {kBanana, "Banana", "Fruits", 2},
                                  {kRat, "Rat", "Rat", 2}},
                                 stageEnded, allProps);
  SmashStage& plastic = BuildStage(scene, "PlasticStage", SmashStageType::Plastic,
                                   {{kPETBottle, "PET_bottle", "Plastic", 2},
                                    {kAllergyBottle, "Allergy_pills", "Plastic", 2},
                                    {kGlassful, "Glassful_cup", "Plastic", 2},
                                    {kSodaCan, "soda_can", "SodaCan", 3},
                                    {kOilCan, "Oil_can", "OilCan", 3},
                                    {kApple, "Apple", "Fruits", 2},
                                    {kBanana, "Banana", "Fruits", 2},
                                    {kRat, "Rat", "Rat", 2}},
                                   stageEnded, allProps);

  // Every peer builds the same props in the same order: the same network IDs everywhere.
  GiveNetworkViews(allProps);

  GameObject& catcher = scene.CreateGameObject("PropCatcher");
  catcher.tag = "BgCollider";
  // Derived from the stages' depth, so the floor follows if that changes: with -50 it sits at -51.
  catcher.transform().SetPosition({0, kStagesDepth - 1.0f, 0});
  catcher.AddComponent<engine::BoxCollider>().SetSize({40, 1, 40});

  // The on-screen throw control and the touch hint, on the game's own canvas.
  engine::Canvas& canvas = engine::UIBuilder::CreateCanvas("LevelCanvas", 0, &scene);
  // Anchors and pivot are all the bottom right corner, so the 180-unit button keeps a 60-unit
  // margin from the right and bottom edges.
  GameObject& throwButton =
      engine::UIBuilder::CreateImage(canvas.transform(), "BallThrowButton", "BallThrowButton",
                                     {{1, 0}, {1, 0}, {1, 0}, {-60, 60}, {180, 180}})
          .gameObject();
  engine::Image& inputImage = engine::UIBuilder::CreateImage(
      canvas.transform(), "InputImage", "TapHere", engine::UILayout::Centered({0, -200}, {240, 240}));
  inputImage.raycastTarget = false;  // a hint only: taps go through it to the belt
  canvas.gameObject().AddComponent<InputImageHandler>().InputImage =
      Handle<GameObject>(inputImage.gameObject());

  GameObject& controllerObject = scene.CreateGameObject("SmashSessionController");
  auto& controller = controllerObject.AddComponent<SmashSessionController>();
  controller.SmashStages = {Handle<SmashStage>(glass), Handle<SmashStage>(metal),
                            Handle<SmashStage>(plastic)};
  controller.BallThrowButton = Handle<GameObject>(throwButton);
  auto& listener = controllerObject.AddComponent<GameEventListener>();
  listener.gameEvent = stageEnded;
  // The listener holds a handle, not a reference, and tests it first, so an event raised after the
  // controller is gone does nothing.
  listener.OnEventRaiseListeners.AddListener([session = Handle<SmashSessionController>(controller)] {
    if (session) session->StopSessionAndShowSummaryPopup();
  });

  GameObject& spawnerObject = scene.CreateGameObject("PropSpawner");
  auto& spawner = spawnerObject.AddComponent<PlaceTrashOnBelt>();
  spawner.SetIsSinglePlayer(GameAssets::Current().IsSinglePlayer);
  spawner.SetAllProps(allProps);
  spawnerObject.AddComponent<ConfigureProps>().SetProps(allProps);

  auto& gameController =
      scene.CreateGameObject("MainGameController").AddComponent<MainControllerMultiplayer>();
  auto& shooter = scene.CreateGameObject("Shooter").AddComponent<ShootScriptMultiplayer>();
  // Needs the shooter and the game controller to exist already, as well as the finished prop list,
  // from which it picks the rats.
  AddThrowingToLevel(scene, shooter, gameController, allProps);
  AddGameFeedback(scene, throwButton);
  scene.CreateGameObject("PlayerObjectMover").AddComponent<MovePlayerObject>();
}

}  // namespace game::scenes
