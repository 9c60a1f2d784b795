/*
 * Creates the dust puff for a ball that came down on nothing and animates it until it destroys
 * itself. ShowAt makes the object from its template and fixes its scale once, from the distance to
 * the camera. OnEnable stamps the start time, and Update works out the ring's spread and opacity
 * from the time passed since then.
 */
#include "game/throwing/miss_puff.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/particle_system.h"
#include "game/session/sound_manager.h"

namespace game {

engine::GameObject* MissPuff::ShowAt(engine::Vector3 where) {
  engine::GameObject* puff = engine::Instantiate("MissPuff", where, engine::Quaternion::Identity());
  if (!puff) return nullptr;
  if (auto* self = puff->GetComponent<MissPuff>(); self && engine::Camera::main()) {
    const float away = engine::Vector3::Distance(engine::Camera::main()->transform().position(), where);
    // At 3 m the factor is 3 / 1.5 = 2; it stays 1 up to 1.5 m and 4 from 6 m on.
    self->size = std::clamp(away / kNearMetres, 1.0f, kMostScale);
    // The dust flies out of the ring's middle: its pieces grow with it.
    if (auto* dust = puff->GetComponentInChildren<engine::ParticleSystem>(true)) {
      dust->size *= self->size;
      dust->speed *= std::sqrt(self->size);
    }
  }
  ++shown;
  if (engine::Engine* e = engine::Engine::Current())
    engine::Log::Info("A ball came down on nothing at frame " + std::to_string(e->time().frameCount));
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
  // At t = 0.5 the spread is 0.4 + 1.8 * 0.75 = 1.75; the height takes only the distance factor.
  transform().SetLocalScale({spread * size, size, spread * size});
  if (auto* ring = GetComponent<engine::MeshRenderer>()) ring->material().color.a = 0.85f * (1 - t);
  if (t >= 1) engine::Destroy(&gameObject());
}

}  // namespace game
