#include "game/device/object_kinematic_display.h"

#include "engine/core/log.h"
#include "engine/core/value_text.h"
#include "engine/physics/rigidbody.h"

namespace game {

void ObjectKinematicDisplay::Update() {
  auto* body = GetComponent<engine::Rigidbody>();
  if (!body) {
    // Placed on an object without a body: say so once instead of every frame.
    if (!warnedNoBody_)
      engine::Log::Warning("ObjectKinematicDisplay on '" + name() + "' has no Rigidbody to read");
    warnedNoBody_ = true;
    return;
  }
  objectVelocity = body->velocity();
  engine::Log::Info("Object Velocity: " + engine::ToString(objectVelocity));
  engine::Log::Info("Object Angular Velocity: " + engine::ToString(body->angularVelocity()));
}

}  // namespace game
