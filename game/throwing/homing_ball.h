// The ball the local player throws. It flies from the camera to its target prop, following it
// along the belt (or to a fixed point when the throw had no target), and on its first decisive
// trigger contact shows the hit's cues, has the hit table judge it (`hit_rules.h`) and hands the
// outcome on (`hit_outcome.h`): the smash, score, belt speed, reward cue and the prop's return.
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "platform/ar/ar_session.h"

namespace engine {
class Rigidbody;
}

namespace game {

class HomingBall : public engine::Component {
 public:
  engine::Handle<engine::GameObject> Target;  // may be absent
  bool IsSingleplayer = true;
  engine::Handle<engine::Rigidbody> rb;
  engine::Vector3 TargetPosition;
  bool isGoodItem = false;
  // Called once, as the ball starts, with whether it flies at a good item; not for a ball that
  // flies at the background or the belt. The shooter's cooldown starts here.
  std::function<void(bool isGoodItem)> OnLaunched;

  static constexpr float SpeedModifier = 3.0f;
  static constexpr float MinSpeed = 10.0f;        // metres per second
  static constexpr float kArriveDistance = 0.2f;  // metres: closer than this, the ball sits on its target
  static constexpr float kMaxCameraDistance = 50.0f;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  // The object tagged "MainCamera", looked for again only when the one found last is no longer it.
  engine::GameObject* CameraObject();
  // Whether the straight step from `from` to `to` comes down through the top of a surface the
  // tracker found; `where` is the point it does.
  bool LandsOnASurface(engine::Vector3 from, engine::Vector3 to, engine::Vector3& where) const;
  engine::Handle<engine::GameObject> camera_;
  engine::Handle<platform::ARSession> surfaces_;  // for a throw at no prop: what it can land on
  bool resolved_ = false;  // destroyed this frame: later contacts of the same step are ignored
};

}  // namespace game
