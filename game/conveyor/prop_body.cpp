#include "game/conveyor/prop_body.h"

#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"

namespace game {

bool IsWaiting(const engine::GameObject& prop) {
  auto* rb = prop.GetComponent<engine::Rigidbody>();
  return rb && rb->constraints() == engine::RigidbodyConstraints::FreezeAll;
}

void FreezeProp(engine::GameObject& prop) {
  if (auto* rb = prop.GetComponent<engine::Rigidbody>()) rb->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
}

void UnfreezeProp(engine::GameObject& prop) {
  if (auto* rb = prop.GetComponent<engine::Rigidbody>()) rb->SetConstraints(engine::RigidbodyConstraints::None);
}

}  // namespace game
