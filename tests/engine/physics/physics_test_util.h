// Small scene helpers for the physics tests: boxes and spheres, and a component that records the
// contact callbacks it receives.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace engine::testing {

// Add it to an object before stepping, or earlier contacts go unrecorded. Each callback goes
// through Record, so the counters and the event list agree.
class ContactRecorder : public Component {
 public:
  int triggerEnters = 0, triggerExits = 0, collisionEnters = 0, collisionExits = 0;
  std::vector<std::string> events;  // "TriggerEnter Floor", in order

  void OnTriggerEnter(Collider& other) override { Record("TriggerEnter", other, triggerEnters); }
  void OnTriggerExit(Collider& other) override { Record("TriggerExit", other, triggerExits); }
  void OnCollisionEnter(Collision& c) override {
    // A collision without a game object is stored as an empty name. The name is kept as a string,
    // so it can still be read after that object is gone.
    lastCollision = c.gameObject ? c.gameObject->name : "";
    lastContacts = static_cast<int>(c.contacts.size());
    Record("CollisionEnter", *c.collider, collisionEnters);
  }
  void OnCollisionExit(Collision& c) override { Record("CollisionExit", *c.collider, collisionExits); }

  std::string lastCollision;
  int lastContacts = 0;

 private:
  void Record(const char* what, Collider& other, int& counter) {
    ++counter;
    events.push_back(std::string(what) + " " + other.gameObject().name);
  }
};

// Position is the centre of the box and size its full extent, so a box of height 1 at y = -0.5 has
// its top at y = 0. Without rigid it gets a collider but no Rigidbody, which the tests use for
// floors and walls.
inline GameObject& MakeBox(const std::string& name, Vector3 position, Vector3 size, bool rigid,
                           bool trigger = false) {
  GameObject& o = GameObject::Create(name);
  o.transform().SetPosition(position);
  auto& box = o.AddComponent<BoxCollider>();
  box.SetSize(size);
  box.SetIsTrigger(trigger);
  if (rigid) o.AddComponent<Rigidbody>();
  return o;
}

}  // namespace engine::testing
