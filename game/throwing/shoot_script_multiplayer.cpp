/*
 * Turns presses into throws, limits how often they may happen and shows the throws of other
 * players. Update filters the presses and calls Shoot, which spawns the ball, sends the ray to the
 * room and gives the ball either a prop or a fixed point to fly to. The cooldown is not started by
 * Shoot itself: the ball calls back through OnLaunched, and the Cooldown task then clears the
 * static throw flag and sets it again after a wait. Because that flag is static, it is shared with
 * code that has no shooter at hand, such as the cooldown display.
 */
#include "game/throwing/shoot_script_multiplayer.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/templates.h"
#include "engine/graphics/camera.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui_module.h"
#include "game/conveyor/conveyor_belt_manager.h"
#include "game/multiplayer/multiplayer_connect.h"
#include "game/session/ball_throw_button.h"
#include "game/session/main_controller_multiplayer.h"
#include "game/session/smash_session_controller.h"
#include "game/session/ui_hud.h"
#include "game/throwing/fake_ball.h"
#include "game/throwing/homing_ball.h"
#include "game/throwing/throw_cooldown_display.h"

namespace game {

namespace {

void SetActive(const engine::Handle<engine::GameObject>& object, bool on) {
  if (auto* o = object.get()) o->SetActive(on);
}

}  // namespace

void ShootScriptMultiplayer::Awake() {
  Instance = this;
}

void ShootScriptMultiplayer::OnDestroy() {
  // If a newer shooter has already taken Instance, its pointer must survive the end of this one.
  if (Instance == this) Instance = nullptr;
}

void ShootScriptMultiplayer::Update() {
  // isPaused starts out true, so presses are ignored until other code clears it.
  if (isPaused) return;
  if (!engine::Input::GetMouseButtonDown(0)) return;
  // A press that lands on a button, slider or field is the player using the HUD, not a throw.
  if (engine::UIModule* ui = engine::UIModule::Get(); ui && ui->pressed()) return;
  // A press during the cooldown is not queued; it only plays the HUD's reloading cue.
  if (CanShoot()) {
    Shoot();
  } else if (UIHUD* hud = CurrentHud()) {
    hud->PlayReloading();
  }
}

// The ball is spawned before the raycast tells what was tapped, so the rat branch has to destroy
// it again. The ball or its HomingBall component may be absent, which is why `homing` is tested
// before each use.
void ShootScriptMultiplayer::Shoot() {
  engine::GameObject* cameraObject = engine::FindWithTag("MainCamera");
  engine::Camera* camera = engine::Camera::main();
  if (!cameraObject || !camera) {
    engine::Log::Error("No main camera to throw from");
    return;
  }
  const engine::Vector3 origin = cameraObject->transform().position();
  engine::GameObject* ball = engine::Instantiate(HomingProjectile, origin, engine::Quaternion::Identity());
  const engine::Ray ray = camera->ScreenPointToRay(engine::Input::mousePosition());
  engine::RaycastHit hit;
  // Trigger volumes (the end-of-belt check, balls in flight) are never what the player aims at.
  const bool hasHit = engine::Physics::Raycast(ray, kRayLength, hit, /*hitTriggers=*/false);
  if (MultiplayerConnect* net = MultiplayerConnect::Instance)
    net->Send<calls::BallDirectionRPC>(ray.direction.x, ray.direction.y, ray.direction.z, origin.x, origin.y,
                                       origin.z, net->username);

  HomingBall* homing = ball ? ball->GetComponent<HomingBall>() : nullptr;
  // The lambda captures nothing and calls a static method, so it stays valid even if the ball
  // outlives this component.
  if (homing) homing->OnLaunched = [](bool isGoodItem) { StartCooldown(isGoodItem); };
  // No prop lies under the tap: the ray met nothing, the background or the belt. A riding prop
  // close to the tap is then taken as the target; failing that, the ball flies to the ray's point
  // at kRayLength.
  if (!hasHit || !hit.gameObject || hit.gameObject->CompareTag("BgCollider") ||
      hit.gameObject->CompareTag("BeltColliders")) {
    const engine::Vector3 pointer = engine::Input::mousePosition();
    if (engine::GameObject* near = PropNearTap(*camera, {pointer.x, pointer.y});
        near && CanShoot() && homing) {
      homing->Target = engine::Handle<engine::GameObject>(near);
    } else if (homing) {
      homing->TargetPosition = ray.GetPoint(kRayLength);
    }
    ++throwsMade;
    return;
  }
  if (hit.gameObject->CompareTag("Rat")) {
    if (ball) engine::Destroy(ball);
    SetTarget(hit.gameObject, "a rat tapped");
    if (!MainControllerMultiplayer::DonotHitRat()) StartRoutine(WaitSwipeCue(0.1f));
    return;
  }
  // Shoot is public and can be entered without the check in Update, so the flag is tested again
  // before a target is given.
  if (CanShoot() && homing) homing->Target = engine::Handle<engine::GameObject>(hit.gameObject);
  ++throwsMade;
}

// Compares squared pixel distances, which saves the square root; `best` starts at the squared
// reach and shrinks with each closer prop. On a screen 2000 pixels high the reach is 200, so a
// prop 120 across and 90 down from the tap, 150 away, qualifies. The result is null without a
// belt, an engine or a prop in reach.
engine::GameObject* ShootScriptMultiplayer::PropNearTap(engine::Camera& camera, engine::Vector2 pointer) {
  ConveyorBeltManager* belt = ConveyorBeltManager::Instance;
  engine::GameObject* riding = belt ? belt->PropsOnBelt.get() : nullptr;
  engine::Engine* e = engine::Engine::Current();
  if (!riding || !e) return nullptr;
  const float reach = kAimHelpReach * e->screenSize().y;
  engine::GameObject* nearest = nullptr;
  float best = reach * reach;
  for (engine::Transform* child : riding->transform().children()) {
    engine::GameObject& prop = child->gameObject();
    if (!prop.activeInHierarchy() || prop.IsBeingDestroyed() || prop.CompareTag("Rat")) continue;
    const engine::Vector3 p = camera.WorldToScreenPoint(prop.transform().position());
    // A point behind the camera can still project to coordinates near the tap, so its depth has to
    // rule it out.
    if (p.z <= 0) continue;
    const float dx = p.x - pointer.x, dy = p.y - pointer.y;
    if (dx * dx + dy * dy <= best) {
      best = dx * dx + dy * dy;
      nearest = &prop;
    }
  }
  return nearest;
}

engine::Routine ShootScriptMultiplayer::WaitSwipeCue(float sec) {
  co_await engine::WaitForSeconds(sec);
  // Off and on again, so that its animation starts from the beginning.
  SetActive(SwipeRatCue, false);
  SetActive(SwipeRatCue, true);
}

void ShootScriptMultiplayer::SetCanShoot(bool canShoot, std::string_view why) {
  if (canShoot != canShoot_)
    engine::Log::Debug(std::string("CanShoot: ") + (canShoot ? "true" : "false") + " (" + std::string(why) +
                       ")");
  canShoot_ = canShoot;
}

void ShootScriptMultiplayer::SetTarget(engine::GameObject* rat, std::string_view why) {
  if (rat != target_.get())
    engine::Log::Debug("Target: " + (rat ? rat->name : std::string("none")) + " (" + std::string(why) + ")");
  target_ = engine::Handle<engine::GameObject>(rat);
}

// Being static, this has no component to run a routine on, so the wait runs as an engine task.
void ShootScriptMultiplayer::StartCooldown(bool isGoodItem) {
  engine::Start(Cooldown(isGoodItem), "StartCooldown");
}

engine::Task<> ShootScriptMultiplayer::Cooldown(bool isGoodItem) {
  SetCanShoot(false, "a throw's cooldown");
  ThrowCooldownDisplay::CooldownStarted(isGoodItem ? delayForGoodItem : DelayForBadItem, isGoodItem);
  UIHUD* hud = CurrentHud();
  if (!hud) {
    // Nothing to show the cooldown on; throws stay blocked until a stage start allows them.
    engine::Log::Error("StartCooldown: no HUD");
    co_return;
  }
  hud->ChangeSliderFillCollor(isGoodItem);
  hud->PlayCooldownSliderAnimation(isGoodItem ? delayForGoodItem : DelayForBadItem);
  // These milliseconds repeat delayForGoodItem (2.0 s) and DelayForBadItem (0.5 s), which the
  // display and the slider were given above; change them together, or the display and the real
  // block drift apart.
  co_await engine::Delay(isGoodItem ? 2000 : 500);
  if (isGoodItem)
    if (UIHUD* again = CurrentHud()) again->ChangeSliderFillCollor(true);
  SetCanShoot(true, "the cooldown is over");
}

void ShootScriptMultiplayer::StopProjectile() {
  // Throws are blocked before the session is looked for, so the block holds even when there is no
  // button to hide.
  SetCanShoot(false, "the ball is put away");
  if (!SmashSessionController::Instance) return;
  if (engine::GameObject* button = SmashSessionController::Instance->BallThrowButton.get()) {
    button->SetActive(false);
    SetTouchable(*button, false);
  }
}

// The first three values are a direction and the last three a start position, the same order in
// which Shoot sends them.
void ShootScriptMultiplayer::SendBallFromPlayer(float ballX, float ballY, float ballZ, float playerX,
                                                float playerY, float playerZ) {
  engine::Log::Error("Sending ball");
  engine::GameObject* ball = engine::Instantiate(Fakeball, engine::Vector3{playerX, playerY, playerZ},
                                                 engine::Quaternion::Identity());
  if (!ball) return;
  if (auto* fake = ball->GetComponent<FakeBall>()) fake->direction = engine::Vector3{ballX, ballY, ballZ};
}

}  // namespace game
