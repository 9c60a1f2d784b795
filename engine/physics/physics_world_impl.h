// Internal to engine/physics/*.cpp: the Bullet world that a PhysicsWorld owns and what it keeps
// between steps. The world's jobs live in one file each: physics_world.cpp (the world and its
// step), physics_body_build.cpp (Bullet objects from colliders), physics_scene_sync.cpp (following
// the scene), physics_contacts.cpp (contacts and their delivery), physics_queries.cpp (ray casts).
#pragma once

#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/transform.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_contacts.h"
#include "engine/physics/physics_world.h"

namespace engine {

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config;
  PairDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;

  std::vector<Collider*> colliders;  // in the world, in the order they came
  std::vector<Rigidbody*> bodies;
  std::unordered_map<const Collider*, unsigned long long> serials;
  unsigned long long nextSerial = 1;

  std::vector<std::unique_ptr<PhysicsBody>> entries;
  std::vector<PhysicsBody*> rigidByDepth;  // parents before children
  std::map<PairKey, TouchingPair> touching;
  std::vector<ContactEvent> pendingExits;  // contacts ended by colliders leaving the world
  std::map<PairKey, CurrentPair> current;  // this step's pairs, kept to reuse the storage
  std::vector<ContactEvent> deliveries;
  std::unordered_set<const Collider*> reshaped;  // colliders whose shape must be built again

  Impl();
  ~Impl() { Teardown(); }
  void Teardown();  // takes every Bullet object out of the world and frees it

  PairKey KeyOf(const Collider* a, const Collider* b) const {
    unsigned long long sa = serials.at(a), sb = serials.at(b);
    return sa < sb ? PairKey{sa, sb} : PairKey{sb, sa};
  }
};

inline btTransform PoseOf(const Transform& t) {
  return btTransform(ToBt(t.rotation()), ToBt(t.position()));
}

inline int DepthOf(const Transform& t) {
  int d = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
  return d;
}

}  // namespace engine
