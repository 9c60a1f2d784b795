// A piece of a prop that a smash sets loose (a glass shard, a crushed half): it fades out before
// the prop goes back to its pool, instead of vanishing. A piece that rests inside its prop until
// the smash (a shard in the bottle, its body kinematic) stays hidden till then: seen through the
// glass it would look like something floating in the bottle.
#pragma once

#include "engine/core/component.h"

namespace engine {
class MeshRenderer;
class Rigidbody;
}  // namespace engine

namespace game {

class SmashPiece : public engine::Component {
 public:
  static constexpr float kFadeFrom = 0.45f;  // seconds after the smash
  static constexpr float kFadeTo = 0.78f;    // gone just before the prop returns (0.8 s)

  // How opaque the piece is `seconds` after the smash.
  static float OpacityAt(float seconds);

  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;

 private:
  bool Loose() const;                         // set free by the smash
  engine::MeshRenderer* renderer_ = nullptr;  // its own, found when it wakes
  engine::Rigidbody* body_ = nullptr;
  bool wasLoose_ = false;
  double looseAt_ = 0;
};

}  // namespace game
