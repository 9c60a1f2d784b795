/*
 * Ties a collider's life as a component to its place in the physics world: enabling adds it to the
 * current world, while disabling, destroying or deleting takes it out. Setters check and store a
 * value, then ask the world, if the collider is in one, to rebuild it. The attached body and the
 * bounds are worked out afresh on each call.
 */
#include "engine/physics/collider.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/collider_shape.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

Collider::~Collider() {
  if (world_) world_->Remove(*this);
}

void Collider::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->Add(*this);
}

void Collider::OnDisable() {
  if (world_) world_->Remove(*this);
}

void Collider::OnDestroy() {
  if (world_) world_->Remove(*this);
}

void Collider::ShapeChanged() {
  if (world_) world_->ShapeChanged(*this);
}

void Collider::SetIsTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  ShapeChanged();
}

void Collider::SetFriction(float friction) {
  // NaN fails every comparison, so friction < 0 alone would let it through.
  if (!std::isfinite(friction) || friction < 0) {
    Log::Error("Collider friction must be 0 or more on " + name());
    return;
  }
  friction_ = friction;
  ShapeChanged();
}

void Collider::SetBounciness(float bounciness) {
  if (!std::isfinite(bounciness) || bounciness < 0 || bounciness > 1) {
    Log::Error("Collider bounciness must be in [0, 1] on " + name());
    return;
  }
  bounciness_ = bounciness;
  ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
  for (const Transform* t = &transform(); t; t = t->parent())
    if (Rigidbody* rb =
            t->gameObject().GetComponentWhere<Rigidbody>([](Rigidbody& r) { return r.enabled(); }))
      return rb;
  return nullptr;
}

}  // namespace engine

namespace engine {

Bounds Collider::bounds() const {
  const Transform& t = transform();
  BuiltShape built = BuildColliderShape(*this, t.lossyScale(), attachedRigidbody() != nullptr);
  if (!built.shape) return {t.position(), {}};
  // Scale is already built into the shape, so the pose carries only rotation and position.
  btTransform pose(ToBt(t.rotation()), ToBt(t.position()));
  btVector3 lo, hi;
  built.shape->getAabb(pose * built.offset, lo, hi);
  Vector3 a = FromBt(lo), b = FromBt(hi);
  // Corners become centre and half-size: x from -1 to 3 gives 1 and 2.
  return {(a + b) * 0.5f, (b - a) * 0.5f};
}

}  // namespace engine
