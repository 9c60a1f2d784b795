#include "game/throwing/smash_piece.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/physics/rigidbody.h"

namespace game {

float SmashPiece::OpacityAt(float seconds) {
  const float t = std::clamp((seconds - kFadeFrom) / (kFadeTo - kFadeFrom), 0.0f, 1.0f);
  return 1.0f - t * t * (3.0f - 2.0f * t);
}

bool SmashPiece::Loose() const {
  // A piece with a body is loose once the smash lets it fall; one without is loose once shown.
  return !body_ || !body_->isKinematic();
}

void SmashPiece::Awake() {
  renderer_ = GetComponent<engine::MeshRenderer>();
  body_ = GetComponent<engine::Rigidbody>();
}

void SmashPiece::OnEnable() {
  wasLoose_ = false;
}

void SmashPiece::LateUpdate() {
  if (!renderer_) return;
  const bool loose = Loose();
  if (loose && !wasLoose_) looseAt_ = engine::Time::timeAsDouble();
  wasLoose_ = loose;
  engine::Color& c = renderer_->material().color;
  c.a = loose ? OpacityAt(static_cast<float>(engine::Time::timeAsDouble() - looseAt_)) : 0.0f;
}

}  // namespace game
