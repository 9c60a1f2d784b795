// Base of the physics shapes. A collider takes part in contacts and ray casts while it is enabled
// and its object is active in hierarchy; it belongs to the nearest Rigidbody on its object or a
// parent (a compound body), or is static when there is none. Shapes scale with the lossy scale.
#pragma once

#include "engine/core/component.h"
#include "engine/physics/bounds.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);

  // Friction and bounciness of the surface, each in [0, 1] (defaults 0.6 and 0).
  float friction() const { return friction_; }
  void SetFriction(float friction);
  float bounciness() const { return bounciness_; }
  void SetBounciness(float bounciness);

  // The nearest Rigidbody on this object or a parent, or null for a static collider.
  Rigidbody* attachedRigidbody() const;

  // World-space box around the shape; the transform's pose and lossy scale are read now.
  Bounds bounds() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  // The shape's description changed; the world rebuilds it before the next step or ray cast.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;  // set while the collider is in the world
  bool isTrigger_ = false;
  float friction_ = 0.6f;
  float bounciness_ = 0.0f;
};

}  // namespace engine
