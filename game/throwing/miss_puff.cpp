#include "game/throwing/miss_puff.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/graphics/mesh_renderer.h"
#include "game/session/sound_manager.h"

namespace game {

engine::GameObject* MissPuff::ShowAt(engine::Vector3 where) {
  engine::GameObject* puff = engine::Instantiate("MissPuff", where, engine::Quaternion::Identity());
  if (!puff) return nullptr;
  ++shown;
  if (SoundManager* sounds = SoundManager::Instance) sounds->PlayMissSound();
  return puff;
}

void MissPuff::OnEnable() {
  startedAt_ = engine::Time::time();
}

void MissPuff::Update() {
  const float t = std::clamp(static_cast<float>(engine::Time::time() - startedAt_) / kSeconds, 0.0f, 1.0f);
  // Quick to spread, slow to settle.
  const float spread = 0.4f + (kLargest - 0.4f) * (1 - (1 - t) * (1 - t));
  transform().SetLocalScale({spread, 1, spread});
  if (auto* ring = GetComponent<engine::MeshRenderer>()) ring->material().color.a = 0.85f * (1 - t);
  if (t >= 1) engine::Destroy(&gameObject());
}

}  // namespace game
