/*
 * Builds in code a small playable scene for the throwing tests: a camera, a belt, the UI, the
 * session, the spawner, the controller and the shooter, wired together by hand and started with
 * one frame. Tests put props on the belt with AddProp, then aim by projecting a prop to the screen
 * and sending a simulated tap through the real input path. A tap helper also runs two frames, so
 * its effects can be checked as soon as it returns. Static game flags outlive a world, so they are
 * reset both when one is built and when it is destroyed.
 */
#include "throwing_world.h"
#include "game/conveyor/belt_speed.h"

#include "engine/graphics/mesh_renderer.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_builder.h"
#include "game/conveyor/check_prop.h"
#include "game/conveyor/conveyor_belt_manager.h"
#include "game/conveyor/place_trash_on_belt.h"
#include "game/conveyor/prop_rest_layout.h"
#include "game/conveyor/scene_prop_manager.h"
#include "game/multiplayer/multiplayer_connect.h"
#include "game/scenes/game_screens_builder.h"
#include "game/session/game_score.h"
#include "game/session/main_controller_multiplayer.h"
#include "game/session/smash_session_controller.h"
#include "game/session/sound_manager.h"
#include "game/session/ui_hud.h"
#include "game/throwing/hit_cues.h"
#include "game/throwing/homing_ball.h"
#include "game/throwing/prop_return.h"
#include "game/throwing/shoot_script_multiplayer.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_popup.h"
#include "platform/analytics/analytics.h"
#include "platform/analytics/analytics_fake.h"

namespace game {

namespace {

// These values are static and shared by every test in the process. Without the reset, a cooldown
// or target left by one test would decide how the next one starts.
void ResetProcessFlags() {
  ShootScriptMultiplayer::SetCanShoot(true, "test setup");
  HitCues::ShowCorrectCue = false;
  ShootScriptMultiplayer::SetTarget(nullptr, "test setup");
  MainControllerMultiplayer::SetDonotHitRat(false, "test setup");
  GameScore::Reset("test setup");
  BeltSpeed::Set(1.0f, "test setup");
}

}  // namespace

ThrowingWorld::ThrowingWorld() {
  // Comes first, so that no component created below starts up with flags from an earlier test.
  ResetProcessFlags();
  platform::Analytics::Install(analytics);
  // The same flag object is handed to the UI manager, the spawner and the controller below, so
  // they agree on the mode.
  singlePlayer->Value = true;
  scenes::RegisterBallTemplates(e.templates());

  engine::GameObject& cam = engine::GameObject::Create("Camera");
  cam.tag = "MainCamera";
  // Three units back from the origin, so props placed around z = 0 are in view.
  cam.transform().SetPosition({0, 0, -3});
  camera = &cam.AddComponent<engine::Camera>();

  soundsObject = &engine::GameObject::Create("SoundManager");
  SoundManager::AddTo(*soundsObject);
  engine::GameObject::Create("MultiplayerConnect").AddComponent<MultiplayerConnect>();

  engine::GameObject& belt = engine::GameObject::Create("Belt");
  auto& manager = belt.AddComponent<ConveyorBeltManager>();
  propsOnBelt = &engine::GameObject::Create("PropsOnBelt", &belt.transform());
  manager.PropsOnBelt = engine::Handle<engine::GameObject>(propsOnBelt);

  engine::Canvas& canvas = engine::UIBuilder::CreateCanvas("UICanvas");
  engine::GameObject& uiObject = engine::GameObject::Create("UIManager");
  ui = &uiObject.AddComponent<UIManager>();
  ui->IsSinglePlayer = singlePlayer;
  hud = &scenes::BuildHudScreen(canvas.transform());
  popup = &scenes::BuildPopup(canvas.transform());
  ui->HUDScreen = engine::Handle<UIHUD>(hud);
  ui->PopupScreen = engine::Handle<UIPopup>(popup);
  popup->Hide();

  stageObject = &engine::GameObject::Create("GlassStage");
  // Fifty units down, out of the way of the rays that taps cast at props on the belt.
  stageObject->transform().SetPosition({0, -50, 0});
  stageObject->AddComponent<ScenePropManager>();
  session = &engine::GameObject::Create("SmashSessionController").AddComponent<SmashSessionController>();
  spawner = &engine::GameObject::Create("PropSpawner").AddComponent<PlaceTrashOnBelt>();
  spawner->SetIsSinglePlayer(singlePlayer);

  scenes::ThrowCues cues = scenes::BuildThrowCues(canvas.transform());
  inputImage = &engine::GameObject::Create("InputImage");
  controller = &engine::GameObject::Create("MainGameController").AddComponent<MainControllerMultiplayer>();
  controller->IsSingleplayer = singlePlayer;
  controller->Sounds = engine::Handle<engine::GameObject>(soundsObject);
  controller->inputImage = engine::Handle<engine::GameObject>(inputImage);
  controller->BonusTextCue = cues.bonusTextCue;
  shooter = &engine::GameObject::Create("Shooter").AddComponent<ShootScriptMultiplayer>();
  hitCues = &shooter->gameObject().AddComponent<HitCues>();
  hitCues->TextCues = cues.textCues;
  // The hit cues and the prop return sit on the shooter's own object.
  shooter->gameObject().AddComponent<PropReturn>();
  shooter->SwipeRatCue = cues.swipeRatCue;
  // A paused shooter ignores presses, so no test could throw without this.
  shooter->isPaused = false;

  input = std::make_unique<engine::InputSimulator>();
  e.Step();  // everything starts
}

// The body runs before the members are destroyed, so the flags are reset while the engine is still
// there.
ThrowingWorld::~ThrowingWorld() {
  ResetProcessFlags();
}

// Builds a prop from code in place of a template. The recipe picks the collider, whether there is
// a renderer, and whether it breaks into shards or has two plain pieces. The order of the children
// matters, since tests find the hit marker as the last one.
engine::GameObject& ThrowingWorld::AddProp(const PropRecipe& recipe, engine::Vector3 position) {
  engine::GameObject& prop = engine::GameObject::Create(recipe.name, &propsOnBelt->transform());
  prop.tag = recipe.tag;
  prop.transform().SetPosition(position);
  auto& rb = prop.AddComponent<engine::Rigidbody>();
  // Without gravity the prop stays where it was put, so a tap aimed at its position still meets
  // it.
  rb.SetUseGravity(false);
  switch (recipe.shape) {
    case PropShape::Capsule: {
      auto& c = prop.AddComponent<engine::CapsuleCollider>();
      c.SetRadius(0.05f);
      c.SetHeight(0.2f);
      break;
    }
    case PropShape::Box:
      prop.AddComponent<engine::BoxCollider>().SetSize({0.1f, 0.2f, 0.1f});
      break;
    case PropShape::Sphere:
      prop.AddComponent<engine::SphereCollider>().SetRadius(0.05f);
      break;
  }
  if (recipe.renderer) prop.AddComponent<engine::MeshRenderer>("Prop");
  auto child = [&](const char* name, bool active) -> engine::GameObject& {
    engine::GameObject& c = engine::GameObject::Create(name, &prop.transform());
    c.SetActive(active);
    return c;
  };
  if (recipe.shards) {
    for (int i = 0; i < 3; ++i) {
      engine::GameObject& shard = child("Shard", true);
      // Kinematic bodies are not moved by forces, so the shards stay with the prop until something
      // releases them.
      shard.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
      auto& mesh = shard.AddComponent<engine::MeshCollider>();
      // Four corners and four triangles, one per face: a tetrahedron 0.02 units along each axis,
      // about the smallest solid a convex mesh can be.
      mesh.SetMesh({{0, 0, 0}, {0.02f, 0, 0}, {0, 0.02f, 0}, {0, 0, 0.02f}},
                   {0, 1, 2, 0, 1, 3, 0, 2, 3, 1, 2, 3});
      mesh.SetConvex(true);
      // Switched off while the prop is whole, so rays and balls meet the prop's own collider and
      // not a shard's.
      mesh.SetEnabled(false);
    }
  } else {
    child("Piece0", true);
    child("Piece1", false);
  }
  child("SmashEffect", false);
  child("HitMarker", false);
  prop.AddComponent<PropRestLayout>();  // as every prop template has
  return prop;
}

// Drops the depth, so the result makes sense only for objects in front of the camera.
engine::Vector2 ThrowingWorld::ScreenPointOf(const engine::GameObject& object) const {
  engine::Vector3 p = camera->WorldToScreenPoint(object.transform().position());
  return {p.x, p.y};
}

// The two frames let the tap be handled before returning. They also move game time on by about
// 0.033 s, which tests that measure cooldowns have to count in.
void ThrowingWorld::TapAt(engine::Vector2 point) {
  input->Tap(point);
  e.RunFrames(2);
}

// Aims at the object's position, not at its collider, so anything lying in front of that point
// gets the tap instead.
void ThrowingWorld::TapOn(const engine::GameObject& object) {
  TapAt(ScreenPointOf(object));
}

// Searches the scene at each call, so a ball that has hit or run out no longer counts.
int ThrowingWorld::BallsInFlight() const {
  return static_cast<int>(engine::FindObjectsOfType<HomingBall>().size());
}

}  // namespace game
