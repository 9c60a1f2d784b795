/*
 * Keeps a body's settings in its own fields and passes them on to Bullet while the body is in a
 * world. Setters store the value and call Changed, which makes the world update its side.
 * Velocities have two homes: Bullet's body while it exists and is dynamic, the stored fields
 * otherwise. Continuous forces and torques add up in the pending fields for the next step, while
 * impulses and velocity changes act at once through the velocity setters and so obey the same
 * frozen axes.
 */
#include "engine/physics/rigidbody.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_world.h"

namespace engine {

namespace {
bool Finite(Vector3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Vector3 Masked(Vector3 v, bool fx, bool fy, bool fz) {
  return {fx ? 0 : v.x, fy ? 0 : v.y, fz ? 0 : v.z};
}
}  // namespace

// A world destroyed first has already set world_ to null, so either order of destruction works.
Rigidbody::~Rigidbody() {
  if (world_) world_->Remove(*this);
}

void Rigidbody::OnEnable() {
  // With no engine running the body stays out of a world and works from its stored fields.
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->Add(*this);
}

void Rigidbody::OnDisable() {
  // Uses the world the body joined, not Current(), which may be null by the time the engine shuts
  // down.
  if (world_) world_->Remove(*this);
}

void Rigidbody::OnDestroy() {
  if (world_) world_->Remove(*this);
}

// Outside a world there is nothing to update; the fields hold the settings.
void Rigidbody::Changed() {
  if (world_) world_->BodySettingsChanged(*this);
}

void Rigidbody::SetMass(float mass) {
  // isfinite is needed because NaN would pass the test for negative values. Zero is accepted, so
  // code that divides by mass_ must check it.
  if (!std::isfinite(mass) || mass < 0) {
    Log::Error("Rigidbody mass must be 0 or more on " + name());
    return;
  }
  mass_ = mass;
  Changed();
}

void Rigidbody::SetIsKinematic(bool kinematic) {
  if (kinematic == isKinematic_) return;
  // Bullet's velocities must be saved before the flag flips, because the getters stop reading
  // Bullet once isKinematic_ is set.
  if (kinematic) {
    velocity_ = velocity();
    angularVelocity_ = angularVelocity();
  }
  isKinematic_ = kinematic;
  Changed();  // re-adding the body also refreshes its pairs, which depend on it
}

void Rigidbody::SetUseGravity(bool useGravity) {
  if (useGravity == useGravity_) return;
  useGravity_ = useGravity;
  Changed();
}

void Rigidbody::SetDetectCollisions(bool detect) {
  if (detect == detectCollisions_) return;
  detectCollisions_ = detect;
  // This changes whether the colliders take part, so it asks the world to bring itself up to date
  // rather than to refresh body settings.
  if (world_) world_->MarkDirty();
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
  // Drops bits that name no constraint: a raw value of 3 becomes 2, FreezePositionX.
  constraints_ = constraints & RigidbodyConstraints::FreezeAll;
  // Frozen axes lose their stored speed: with FreezePositionY, (3, 5, 0) becomes (3, 0, 0).
  velocity_ = Masked(velocity_, HasConstraints(constraints_, RigidbodyConstraints::FreezePositionX),
                     HasConstraints(constraints_, RigidbodyConstraints::FreezePositionY),
                     HasConstraints(constraints_, RigidbodyConstraints::FreezePositionZ));
  angularVelocity_ =
      Masked(angularVelocity_, HasConstraints(constraints_, RigidbodyConstraints::FreezeRotationX),
             HasConstraints(constraints_, RigidbodyConstraints::FreezeRotationY),
             HasConstraints(constraints_, RigidbodyConstraints::FreezeRotationZ));
  Changed();
}

void Rigidbody::SetDrag(float drag) {
  if (!std::isfinite(drag) || drag < 0) {
    Log::Error("Rigidbody drag must be 0 or more on " + name());
    return;
  }
  drag_ = drag;
  Changed();
}

void Rigidbody::SetAngularDrag(float angularDrag) {
  if (!std::isfinite(angularDrag) || angularDrag < 0) {
    Log::Error("Rigidbody angular drag must be 0 or more on " + name());
    return;
  }
  angularDrag_ = angularDrag;
  Changed();
}

Vector3 Rigidbody::velocity() const {
  // Gravity and contacts change the speed inside Bullet, so the stored value is out of date while
  // a dynamic body is simulated.
  if (body_ && body_->body && !isKinematic_) return FromBt(body_->body->getLinearVelocity());
  return velocity_;
}

void Rigidbody::SetVelocity(Vector3 v) {
  if (!Finite(v)) {
    Log::Error("Rigidbody velocity must be finite on " + name());
    return;
  }
  // Masking here also covers impulses, since AddForce goes through this setter.
  v = Masked(v, HasConstraints(constraints_, RigidbodyConstraints::FreezePositionX),
             HasConstraints(constraints_, RigidbodyConstraints::FreezePositionY),
             HasConstraints(constraints_, RigidbodyConstraints::FreezePositionZ));
  velocity_ = v;
  if (body_ && body_->body && !isKinematic_) {
    body_->body->setLinearVelocity(ToBt(v));
    // Bullet does not move a sleeping body, so a real speed has to wake it; setting zero leaves it
    // asleep.
    if (v != Vector3{}) body_->body->activate(true);
  }
}

Vector3 Rigidbody::angularVelocity() const {
  if (body_ && body_->body && !isKinematic_) return FromBt(body_->body->getAngularVelocity());
  return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vector3 v) {
  if (!Finite(v)) {
    Log::Error("Rigidbody angular velocity must be finite on " + name());
    return;
  }
  v = Masked(v, HasConstraints(constraints_, RigidbodyConstraints::FreezeRotationX),
             HasConstraints(constraints_, RigidbodyConstraints::FreezeRotationY),
             HasConstraints(constraints_, RigidbodyConstraints::FreezeRotationZ));
  angularVelocity_ = v;
  if (body_ && body_->body && !isKinematic_) {
    body_->body->setAngularVelocity(ToBt(v));
    if (v != Vector3{}) body_->body->activate(true);
  }
}

Vector3 Rigidbody::position() const {
  // Unlike velocity(), this reads Bullet for kinematic bodies too.
  if (body_ && body_->body) return FromBt(body_->body->getWorldTransform().getOrigin());
  return transform().position();
}

Quaternion Rigidbody::rotation() const {
  if (body_ && body_->body) return FromBt(body_->body->getWorldTransform().getRotation());
  return transform().rotation();
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  if (!Finite(force)) {
    Log::Error("Rigidbody force must be finite on " + name());
    return;
  }
  if (isKinematic_) return;
  switch (mode) {
    case ForceMode::Force:
      pendingForce_ += force;
      break;
    case ForceMode::Acceleration:
      // Scaled by mass so that the later division cancels it: 3 m/s² on 2 kg adds 6 N.
      pendingForce_ += force * mass_;
      break;
    case ForceMode::Impulse:
      // An impulse of 6 N·s on 2 kg adds 3 m/s; with zero mass it adds nothing.
      SetVelocity(velocity() + (mass_ > 0 ? force / mass_ : Vector3{}));
      break;
    case ForceMode::VelocityChange:
      SetVelocity(velocity() + force);
      break;
  }
  // Wakes the body whatever the mode, so that a pending force is not left waiting on a sleeping
  // one.
  if (body_ && body_->body) body_->body->activate(true);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  if (!Finite(torque)) {
    Log::Error("Rigidbody torque must be finite on " + name());
    return;
  }
  if (isKinematic_) return;
  switch (mode) {
    case ForceMode::Force:
      pendingTorque_ += torque;
      break;
    case ForceMode::Acceleration:
      pendingTorque_ += torque * mass_;
      break;
    case ForceMode::Impulse:
    case ForceMode::VelocityChange: {
      Vector3 dw = torque;
      // The world-space inverse inertia makes the turn depend on the body's shape and present
      // orientation. VelocityChange skips this and adds the torque vector as it is.
      if (mode == ForceMode::Impulse && body_ && body_->body)
        dw = FromBt(body_->body->getInvInertiaTensorWorld() * ToBt(torque));
      else if (mode == ForceMode::Impulse)
        dw = mass_ > 0 ? torque / mass_ : Vector3{};
      SetAngularVelocity(angularVelocity() + dw);
      break;
    }
  }
  if (body_ && body_->body) body_->body->activate(true);
}

void Rigidbody::MovePosition(Vector3 position) {
  // Only the transform is written here; the world carries the move to Bullet when it next follows
  // the scene.
  transform().SetPosition(position);
}

void Rigidbody::MoveRotation(Quaternion rotation) {
  transform().SetRotation(rotation);
}

void Rigidbody::Sleep() {
  if (!body_ || !body_->body || isKinematic_) return;
  // Speeds are cleared first so that the body does not resume its old motion on waking.
  body_->body->setLinearVelocity(btVector3(0, 0, 0));
  body_->body->setAngularVelocity(btVector3(0, 0, 0));
  body_->body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  if (body_ && body_->body && !isKinematic_) body_->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
  // A kinematic body, or one not yet built, reports false.
  return body_ && body_->body && !isKinematic_ && body_->body->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace engine
