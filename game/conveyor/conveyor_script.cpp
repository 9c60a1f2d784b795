/*
 * Drives the belt and whatever lies on it. Collision callbacks keep the list of touching bodies,
 * and one endless routine, started last in Start, goes through that list after easing the speed
 * and scrolling the texture. The previous speed and direction record what the bodies were last
 * given, so a change can be swapped in without losing their own motion.
 */
#include "game/conveyor/conveyor_script.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "game/conveyor/belt_speed.h"
#include "game/session/missing_reference.h"

namespace game {

void ConveyorScript::Start() {
  BeltSpeed::Set(conveyorDriveSpeed, "the belt starts at its drive speed");
  listOfRigidbodiesOnConveyor.clear();
  previousConveyorSpeed = conveyorSpeed;
  UpdateDirection();
  previousDirection = conveyorDirectionVector;
  if (!GetComponent<engine::MeshRenderer>()) LogMissing("The belt surface's MeshRenderer");
  StartRoutine(MoveBelt());
}

void ConveyorScript::UpdateDirection() {
  conveyorDirectionVector = transform().rotation() * engine::Vector3::Up();
}

engine::Routine ConveyorScript::MoveBelt() {
  for (;;) {
    UpdateDirection();
    conveyorVelocityVector = conveyorDirectionVector * conveyorSpeed;

    const float dt = engine::Time::deltaTime();
    float s = 0.0f;
    // Switched off, the belt stops at once but keeps its drive speed, from which it resumes.
    if (conveyorOn) {
      s = conveyorDriveSpeed;
      const float target = BeltSpeed::Target();
      if (target != 0.0f) {
        // At speed 1, target 2 and a 0.02 s frame this gives 1.02; the cap keeps a frame longer
        // than a second from overshooting.
        s = s + (target - s) * std::min(1.0f, dt);
        conveyorDriveSpeed = s;
      }
    }
    conveyorSpeed = s;

    conveyorBeltMaterialOffset += s * conveyorBeltMaterialOffsetConstant * dt;
    if (auto* renderer = GetComponent<engine::MeshRenderer>())
      renderer->material().SetTextureOffset("_MainTex", {0.0f, conveyorBeltMaterialOffset});

    // A turned belt redirects what it carries just as a change of speed does.
    if (conveyorSpeed != previousConveyorSpeed || conveyorDirectionVector != previousDirection) {
      // Old belt velocity out, new one in: along the belt, a body at 1.2 on a belt going from 1 to
      // 1.5 ends at 1.7.
      const engine::Vector3 previousVelocity = previousDirection * previousConveyorSpeed;
      for (auto& body : listOfRigidbodiesOnConveyor)
        if (body) body->SetVelocity(body->velocity() - previousVelocity);
      // Computed again because the value from the top of the loop still used the last frame's
      // speed.
      conveyorVelocityVector = conveyorDirectionVector * conveyorSpeed;
      for (auto& body : listOfRigidbodiesOnConveyor)
        if (body) body->SetVelocity(body->velocity() + conveyorVelocityVector);
      previousConveyorSpeed = conveyorSpeed;
      previousDirection = conveyorDirectionVector;
    }

    // Unlocked bodies take exactly the belt's velocity each frame, which overrides falling and
    // knocks.
    if (!lockOrientationOfCollidingObjects)
      for (auto& body : listOfRigidbodiesOnConveyor)
        if (body) body->SetVelocity(conveyorVelocityVector);

    co_await engine::NextFrame();
  }
}

void ConveyorScript::OnCollisionEnter(engine::Collision& collision) {
  engine::Rigidbody* body = collision.rigidbody;
  if (!body) return;
  listOfRigidbodiesOnConveyor.emplace_back(body);
  if (lockOrientationOfCollidingObjects) {
    body->SetVelocity(engine::Vector3::Zero());
    body->SetUseGravity(false);
    body->SetConstraints(body->constraints() | engine::RigidbodyConstraints::FreezeRotation);
    body->SetVelocity(body->velocity() + conveyorVelocityVector);
  }
}

void ConveyorScript::OnCollisionExit(engine::Collision& collision) {
  engine::Rigidbody* body = collision.rigidbody;
  if (!body) return;
  body->SetUseGravity(true);
  // A prop put back into its pool ends its contact by leaving the world: it is frozen and waiting
  // now, and releasing its rotation would keep the spawner from ever drawing it again.
  if (body->gameObject().activeInHierarchy())
    body->SetConstraints(body->constraints() & ~engine::RigidbodyConstraints::FreezeRotation);
  auto it = std::find(listOfRigidbodiesOnConveyor.begin(), listOfRigidbodiesOnConveyor.end(),
                      engine::Handle<engine::Rigidbody>(body));
  // A body may be unlisted, as Start empties the list, and erasing end() is undefined.
  if (it != listOfRigidbodiesOnConveyor.end()) listOfRigidbodiesOnConveyor.erase(it);
}

}  // namespace game
