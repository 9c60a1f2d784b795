// Turns the player's taps into throws: a ray from the camera through the tap picks the prop, a
// homing ball is thrown at it, and the throw goes to the room. Also owns the throw cooldown, which
// the ball starts as it flies off, and the display of others' throws. What the ball does on a hit
// follows in `homing_ball.h`, `hit_rules.h` and `hit_outcome.h`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/task.h"

namespace engine {
class Camera;
}

namespace game {

class ShootScriptMultiplayer : public engine::Component {
 public:
  static inline ShootScriptMultiplayer* Instance = nullptr;

  // Process-wide throw flags; they keep their values across games. Whether a tap may throw and the
  // rat last tapped are written only through their setters, which log each change.
  static bool CanShoot() { return canShoot_; }
  static void SetCanShoot(bool canShoot, std::string_view why);
  static const engine::Handle<engine::GameObject>& Target() { return target_; }
  static void SetTarget(engine::GameObject* rat, std::string_view why);

  static constexpr float DelayForBadItem = 0.5f;   // seconds
  static constexpr float delayForGoodItem = 2.0f;  // seconds
  static constexpr float kRayLength = 100.0f;      // metres
  // A tap that meets no prop throws at the riding prop nearest it on screen, when one is this
  // close (a fraction of the screen's height): the ball then homes in on it as on a prop tapped.
  static constexpr float kAimHelpReach = 0.1f;

  // Configured.
  engine::Handle<engine::GameObject> SwipeRatCue;
  std::string HomingProjectile = "HomingProjectile";  // template names
  std::string Fakeball = "Fakeball";

  bool isPaused = true;

  // Throws made by this shooter's player since the process started (for the bot's report).
  static inline int throwsMade = 0;

  void Shoot();
  // The riding prop a tap at `pointer` (screen pixels) that met no prop is taken to mean: the one
  // drawn nearest the tap, within kAimHelpReach; never the rat, which is dragged, not thrown at.
  static engine::GameObject* PropNearTap(engine::Camera& camera, engine::Vector2 pointer);
  // Blocks throws for 2 s after a throw at a good item, 0.5 s otherwise; returns at once.
  static void StartCooldown(bool isGoodItem);
  void StopProjectile();
  void SendBallFromPlayer(float ballX, float ballY, float ballZ, float playerX, float playerY, float playerZ);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Routine WaitSwipeCue(float sec);
  static engine::Task<> Cooldown(bool isGoodItem);

  static inline bool canShoot_ = true;
  static inline engine::Handle<engine::GameObject> target_;
};

}  // namespace game
