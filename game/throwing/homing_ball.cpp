/*
 * Steers a ball towards its target frame by frame and settles its throw once. Start records what
 * the ball was thrown at, Update moves it, and OnTriggerEnter turns a contact into cues and a hit
 * outcome. A ball without a target flies to a fixed TargetPosition and may instead come down on a
 * detected surface. Landing and contact share resolved_, so whichever comes first shuts out the
 * other.
 */
#include "game/throwing/homing_ball.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/session/main_controller_multiplayer.h"
#include "game/session/smash_session_controller.h"
#include "game/throwing/hit_cues.h"
#include "game/throwing/hit_outcome.h"
#include "game/throwing/hit_rules.h"
#include "game/throwing/miss_puff.h"

namespace game {

namespace {

std::string CurrentStageText() {
  return SmashSessionController::Instance ? ToText(SmashSessionController::Instance->CurrentSmashStageType)
                                          : std::string();
}

SmashStageType CurrentStage() {
  return SmashSessionController::Instance ? SmashSessionController::Instance->CurrentSmashStageType
                                          : SmashStageType::Glass;
}

}  // namespace

// Surfaces are looked up only for a ball that starts without a target. isGoodItem is fixed here by
// the stage at launch, while the hit table later uses the stage at contact. A throw at the
// background or belt colliders returns before OnLaunched is called.
void HomingBall::Start() {
  if (MainControllerMultiplayer::Instance) IsSingleplayer = MainControllerMultiplayer::Instance->IsSp;
  rb = engine::Handle<engine::Rigidbody>(GetComponent<engine::Rigidbody>());
  engine::GameObject* target = Target.get();
  if (!target) {
    surfaces_ = engine::Handle<platform::ARSession>(engine::FindObjectOfType<platform::ARSession>());
    if (OnLaunched) OnLaunched(false);
    engine::Log::Info("Target is null");
    return;
  }
  if (target->CompareTag("BgCollider") || target->CompareTag("BeltColliders")) return;
  isGoodItem = target->tag == CurrentStageText();
  if (OnLaunched) OnLaunched(isGoodItem);
}

void HomingBall::Update() {
  // The last known position is kept, so a ball whose target disappears in flight still heads for
  // where it was.
  if (engine::GameObject* target = Target.get()) TargetPosition = target->transform().position();
  engine::GameObject* cameraObject = CameraObject();
  const engine::Vector3 cameraPosition =
      cameraObject ? cameraObject->transform().position() : engine::Vector3{};
  engine::Transform& self = transform();
  const engine::Vector3 position = self.position();
  const float toTarget = engine::Vector3::Distance(position, TargetPosition);
  if (toTarget < kArriveDistance) {
    self.SetPosition(TargetPosition);
    return;
  }
  const engine::Vector3 direction = (TargetPosition - position).Normalized();
  // Speed grows with the distance from the camera. With a SpeedModifier of 10 and a MinSpeed of 5,
  // say, a ball 2 metres away moves at 20 and one 0.2 metres away at 5. Without the minimum, a
  // ball starting at the camera would have no speed and never leave.
  const float speed = std::max(MinSpeed, SpeedModifier * engine::Vector3::Distance(position, cameraPosition));
  const engine::Vector3 next = position + direction * (engine::Time::deltaTime() * speed);
  // A throw at no prop comes down on the table or the floor it was aimed at, not through it.
  if (engine::Vector3 landing; !Target && !resolved_ && LandsOnASurface(position, next, landing)) {
    // Set before the ball is destroyed, so a contact that still reaches it is ignored.
    resolved_ = true;
    engine::Destroy(&gameObject());
    MissPuff::ShowAt(landing);
    return;
  }
  self.SetPosition(next);
  if (engine::Vector3::Distance(self.position(), cameraPosition) > kMaxCameraDistance)
    engine::Destroy(&gameObject());
}

// Keeps the camera between frames and searches again only when it has gone, is being destroyed,
// has lost its tag or is inactive. The result can still be null.
engine::GameObject* HomingBall::CameraObject() {
  engine::GameObject* found = camera_.get();
  if (!found || found->IsBeingDestroyed() || !found->CompareTag("MainCamera") ||
      !found->activeInHierarchy()) {
    found = engine::FindWithTag("MainCamera");
    camera_ = found;
  }
  return found;
}

void HomingBall::OnTriggerEnter(engine::Collider& other) {
  if (resolved_) return;
  engine::GameObject& prop = other.gameObject();
  HitCues* cues = HitCues::Instance;
  const SmashStageType stage = CurrentStage();
  if (engine::GameObject* target = Target.get()) {
    // Touching a "Fruits" prop hides it but does not settle the throw by itself; the ball flies on
    // unless its target carries the same tag.
    if (prop.CompareTag("Fruits")) {
      if (cues) cues->DisplayOnHit(target, isGoodItem);
      prop.SetActive(false);
    }
    // Tags are compared, not objects: a ball aimed at one "Glass" prop is settled by the first
    // "Glass" prop it touches, and that one receives the outcome.
    if (prop.tag != target->tag) return;
    resolved_ = true;
    engine::Destroy(&gameObject());
    // The cue comes before ApplyHitOutcome, which may set the reward flag. A reward earned by this
    // hit therefore shows on a later one.
    if (cues) cues->DisplayOnHit(target, isGoodItem);
  } else {
    resolved_ = true;
    engine::Destroy(&gameObject());
    if (cues) cues->DisplayOnHit(&prop, prop.tag == ToText(stage));
    const HitOutcome outcome = DecideHit(stage, prop.tag, prop.name);
    // A ball that smashes nothing has missed: the player sees and hears where it came down.
    if (outcome.effect == SmashEffect::None) MissPuff::ShowAt(transform().position());
    ApplyHitOutcome(prop, outcome, IsSingleplayer);
    return;
  }
  ApplyHitOutcome(prop, DecideHit(stage, prop.tag, prop.name), IsSingleplayer);
}

// Finds where the step from `from` to `to` crosses a surface's height, then checks that the point
// lies within its extent. Falling from 1.0 to 0.6 past a top at 0.8 gives t = 0.2 / 0.4 = 0.5, the
// middle of the step. `where` is written only when the result is true.
bool HomingBall::LandsOnASurface(engine::Vector3 from, engine::Vector3 to, engine::Vector3& where) const {
  const platform::ARSession* session = surfaces_.get();
  if (!session) return false;
  for (const platform::ArSurface& s : session->surfaces()) {
    const float top = s.center.y;
    // Past this line from.y >= top > to.y holds, so the divisor below is always positive. A step
    // that ends exactly on the top does not land yet; the next one down from there does.
    if (from.y < top || to.y >= top) continue;
    const float t = (from.y - top) / (from.y - to.y);
    const engine::Vector3 p = from + (to - from) * t;
    if (std::fabs(p.x - s.center.x) <= s.size.x / 2 && std::fabs(p.z - s.center.z) <= s.size.y / 2) {
      where = p;
      return true;
    }
  }
  return false;
}

}  // namespace game
