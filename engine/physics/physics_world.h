// The engine module that owns the Bullet world. Each fixed step it brings the Bullet side up to
// date with the scene (bodies in and out, transforms moved by game code), steps once by exactly
// the fixed step, writes dynamic poses back to transforms, and then delivers contact callbacks:
// OnTriggerEnter/Exit when either collider is a trigger, OnCollisionEnter/Exit otherwise, to the
// components of each collider's object and of its rigid body's object when that is another one.
//
// Contact rules. A pair of colliders counts only when at least one side has a Rigidbody; a
// trigger pair needs a trigger on one side, a collision pair a dynamic (non-kinematic) body on one
// side. Kinematic bodies do touch static triggers. Enter fires once when a contact begins and exit
// once when it ends. A collider that leaves the world (disabled, its object deactivated or
// destroyed, its body's detectCollisions off) ends its contacts: the exits are delivered after the
// next step to the sides whose objects are still active, and are skipped towards a side whose
// collider no longer exists. Callbacks may add, remove, enable and disable anything: changes are
// applied before the next step, never while Bullet runs.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/engine_module.h"
#include "engine/core/math.h"
#include "engine/physics/physics.h"

namespace engine {

class Collider;
class Rigidbody;

class PhysicsWorld : public EngineModule {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The running engine's world, created on first use; null with no engine.
  static PhysicsWorld* Current();

  void StepPhysics(double fixedDelta) override;

  bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit, bool hitTriggers);
  std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, bool hitTriggers);

  Vector3 gravity() const { return gravity_; }
  void SetGravity(Vector3 gravity);

  // Figures for tests and the benchmark.
  int bodyCount() const;  // Bullet collision objects in the world
  int touchingPairCount() const;
  // Pairs of a body asleep on a static collider whose narrow phase is skipped (RestingContacts);
  // switching the skip off runs every pass, as a check that the simulation is the same.
  int settledPairCount() const;
  void SetSkipsSettledPairs(bool on);
  long long rebuildCount() const { return rebuilds_; }

  // Used by the components.
  void Add(Collider& collider);
  void Remove(Collider& collider);
  void Add(Rigidbody& body);
  void Remove(Rigidbody& body);
  void MarkDirty() { dirty_ = true; }
  void ShapeChanged(Collider& collider);  // rebuilds that collider's Bullet object
  void BodySettingsChanged(Rigidbody& body);

 private:
  struct Impl;  // the Bullet world (physics_world_impl.h)

  // Bullet objects from colliders (physics_body_build.cpp).
  void Rebuild();
  Rigidbody* NearestBody(const Collider& collider) const;  // the body it belongs to, if any

  // Following the scene (physics_scene_sync.cpp).
  void SyncFromScene(double fixedDelta);  // fixedDelta 0: only follow the scene, no step
  void WriteBackPoses();                  // dynamic bodies to their transforms, parents first

  // Contacts (physics_contacts.cpp).
  void CollectContacts();
  void EndContacts(const Collider& collider);  // it left the world: its exits follow the next step
  void Deliver();

  std::unique_ptr<Impl> impl_;
  Vector3 gravity_{0, -9.81f, 0};
  bool dirty_ = true;
  long long rebuilds_ = 0;
};

}  // namespace engine
