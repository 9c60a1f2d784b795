/*
 * Keeps no state of its own: the constraints on the rigid body are both record and effect.
 * Freezing or releasing a prop without a rigid body does nothing.
 */
#include "game/conveyor/prop_body.h"

#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"

namespace game {

bool IsWaiting(const engine::GameObject& prop) {
  const auto* body = prop.GetComponent<engine::Rigidbody>();
  // Only the full mask counts, so a body with just some axes frozen is not waiting.
  return body && body->constraints() == engine::RigidbodyConstraints::FreezeAll;
}

void FreezeProp(engine::GameObject& prop) {
  if (auto* body = prop.GetComponent<engine::Rigidbody>())
    body->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
}

void UnfreezeProp(engine::GameObject& prop) {
  if (auto* body = prop.GetComponent<engine::Rigidbody>())
    body->SetConstraints(engine::RigidbodyConstraints::None);
}

}  // namespace game
