// The ball the local player throws. It flies from the camera to its target prop, following it
// along the belt (or to a fixed point when the throw had no target), and on its first decisive
// trigger contact resolves the hit: the smash effect, score, belt speed, reward cue and the
// prop's return to its pool. In a room it sends the smash to every player instead.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "platform/ar/ar_session.h"

namespace engine {
class Rigidbody;
}

namespace game {

struct HitOutcome;

// Carries out a decided hit on `prop`: in a single-player game the effect, the return to the
// pool 0.8 s later and the score; in a room the smash call, the delayed return call and the
// room's score. Then the reward cue. Every ball that hits props goes through here.
void ApplyHitOutcome(engine::GameObject& prop, const HitOutcome& outcome, bool isSingleplayer);

class HomingBall : public engine::Component {
 public:
  engine::Handle<engine::GameObject> Target;  // may be absent
  bool IsSingleplayer = true;
  engine::Handle<engine::Rigidbody> rb;
  engine::Vector3 TargetPosition;
  bool isGoodItem = false;

  static constexpr float SpeedModifier = 3.0f;
  static constexpr float MinSpeed = 10.0f;        // metres per second
  static constexpr float kArriveDistance = 0.2f;  // metres: closer than this, the ball sits on its target
  static constexpr float kMaxCameraDistance = 50.0f;

  // Smashes made by the local player's balls since the process started (for the bot's report).
  static inline int smashesMade = 0;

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
