// A simulated body. Dynamic bodies move under gravity and contacts and write their pose back to
// the transform after each fixed step; kinematic ones follow their transform. Its shape is the
// compound of the enabled, non-trigger colliders on its object and on children that have no
// nearer Rigidbody. Velocities in m/s and rad/s, forces in newtons, mass in kilograms.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class PhysicsWorld;
struct PhysicsBody;

// Bit flags, as the game stores them; "every constraint set" is FreezeAll.
enum class RigidbodyConstraints : unsigned {
  None = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
  FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
  FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
  return static_cast<RigidbodyConstraints>(~static_cast<unsigned>(a) &
                                           static_cast<unsigned>(RigidbodyConstraints::FreezeAll));
}
// True when every flag of `flags` is set in `value`.
constexpr bool HasConstraints(RigidbodyConstraints value, RigidbodyConstraints flags) {
  return (value & flags) == flags;
}

enum class ForceMode {
  Force,           // newtons, applied over the next fixed step
  Acceleration,    // m/s², over the next fixed step, mass ignored
  Impulse,         // newton-seconds, at once
  VelocityChange,  // m/s, at once, mass ignored
};

class Rigidbody : public Component {
 public:
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void SetMass(float mass);  // negative or non-finite is refused with a log error
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool kinematic);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool useGravity);
  bool detectCollisions() const { return detectCollisions_; }
  void SetDetectCollisions(bool detect);  // off: the body still moves but makes no contacts
  RigidbodyConstraints constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints constraints);
  // Linear and angular damping, per second, >= 0 (defaults 0 and 0.05).
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float angularDrag);

  Vector3 velocity() const;
  void SetVelocity(Vector3 velocity);
  Vector3 angularVelocity() const;
  void SetAngularVelocity(Vector3 radiansPerSecond);

  // The body's pose in the simulation (equal to the transform's after a step).
  Vector3 position() const;
  Quaternion rotation() const;

  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  // Places the body and its transform there at once; a kinematic body pushes dynamic ones out of
  // the way during the next step. Velocities are kept.
  void MovePosition(Vector3 position);
  void MoveRotation(Quaternion rotation);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  void Changed();  // a setting that the Bullet body carries changed

  PhysicsWorld* world_ = nullptr;  // set while the body is in the world
  PhysicsBody* body_ = nullptr;    // the world's Bullet side, while built
  float mass_ = 1.0f;
  bool isKinematic_ = false;
  bool useGravity_ = true;
  bool detectCollisions_ = true;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  Vector3 velocity_{};  // kept while the body is out of the world
  Vector3 angularVelocity_{};
  Vector3 pendingForce_{};  // Force and Acceleration, applied at the next step
  Vector3 pendingTorque_{};
};

}  // namespace engine
