// The throw cooldown on the ball button, where the player's eyes and thumb are: a dark veil over
// the button that a clock hand sweeps away, a ring round it that fills, the seconds left in the
// middle, and a short pop when a tap throws again. A tap while it runs shakes the button, so an
// ignored tap reads as "not yet" rather than as a broken game.
#pragma once

#include <limits>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace engine {
class Image;
class Text;
class Transform;
}  // namespace engine

namespace game {

class ThrowCooldownDisplay : public engine::Component {
 public:
  static inline ThrowCooldownDisplay* Instance = nullptr;

  // Configured: the veil (a radial fill), the ring (a radial fill) and the seconds label.
  engine::Handle<engine::Image> Veil;
  engine::Handle<engine::Image> Ring;
  engine::Handle<engine::Text> Seconds;

  static constexpr float kPopSeconds = 0.25f;   // the ready pop
  static constexpr float kShakeSeconds = 0.3f;  // the "not yet" shake
  static constexpr float kPopScale = 0.16f;     // how much bigger the button grows at the pop
  static constexpr float kShakeDegrees = 9.0f;

  // Told by whatever blocks throws for a while (the throw cooldown, the rat drag's shot denial):
  // for `seconds` of real time, a normal throw's or a warning's (red) cooldown.
  static void CooldownStarted(float seconds, bool normalThrow);

  // 0 as the cooldown starts, rising to 1 as it runs; exactly 1 whenever a tap throws.
  float Progress() const;
  bool IsReady() const;

  // The veil, ring and label as children of `button` (the ball button's picture), and this
  // display on it.
  static ThrowCooldownDisplay& AddTo(engine::GameObject& button);

  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  static inline double startedAt_ = -1;  // real time, seconds
  static inline float seconds_ = 0;
  static inline bool normal_ = true;
  bool wasReady_ = true;
  double popAt_ = -1, shakeAt_ = -1;
  float shownScale_ = 1, shownTurn_ = 0;
  double shownLeft_ = std::numeric_limits<double>::quiet_NaN();  // seconds the label was written with
  std::string shownText_;
};

}  // namespace game
