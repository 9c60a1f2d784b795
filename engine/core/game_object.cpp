/*
 * Keeps an object's hierarchy links, scene and components in step with the engine's lifecycle
 * callbacks. SetActive, Attach and Reparent change the data first and only then call the engine,
 * so callbacks see the new state. Whether an object is active, and in which scene, is worked out
 * by climbing its parents.
 */
#include "engine/core/game_object.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

GameObject::GameObject(std::string n, Scene* s) : name(std::move(n)), scene_(s) {}

GameObject::~GameObject() = default;

GameObject* ResolveObject(ObjectHandle handle) {
  Engine* e = Engine::Current();
  return e ? e->objects().Resolve(handle) : nullptr;
}

GameObject& GameObject::Create(std::string name, Transform* parent) {
  Engine* e = Engine::Current();
  Scene* scene = parent ? parent->gameObject().scene() : e->scenes().GetActiveScene();
  if (!scene) scene = &e->scenes().DefaultScene();
  return scene->CreateGameObject(std::move(name), parent);
}

Scene* GameObject::scene() const {
  const Transform* t = &transform_;
  while (t->parent()) t = t->parent();
  return t->gameObject().scene_;
}

bool GameObject::activeInHierarchy() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (!t->gameObject().activeSelf_) return false;
  return true;
}

bool GameObject::IsDetached(const Component& c) {
  return c.pendingDestroy_;
}

// Compares addresses before reading through `c`, so Handle may pass a pointer to a component that
// has been freed.
bool GameObject::Holds(const Component* c) const {
  for (const auto& owned : components_)
    if (owned.get() == c) return !c->pendingDestroy_;
  return false;
}

void GameObject::SetActive(bool active) {
  if (active == activeSelf_) return;
  bool wasActive = activeInHierarchy();
  activeSelf_ = active;
  // Under an inactive parent both readings are false: the flag is kept, but no callbacks run.
  bool isActive = activeInHierarchy();
  Engine* e = Engine::Current();
  if (!e || wasActive == isActive) return;
  if (isActive) {
    e->RefreshLifecycle(*this);
  } else {
    e->DeactivateLifecycle(*this);
  }
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.owner_ = this;
  components_.push_back(std::move(component));
  Engine* e = Engine::Current();
  e->RegisterComponent(c);
  // While the lifecycle is suspended the component is only registered; a later RefreshLifecycle
  // wakes it.
  if (!e->lifecycleSuspended() && activeInHierarchy()) e->RefreshLifecycle(*this);
}

void GameObject::SetSceneRecursive(Scene* s) {
  scene_ = s;
  for (Transform* child : transform_.children()) child->gameObject().SetSceneRecursive(s);
}

void GameObject::Reparent(Transform* newParent) {
  bool wasActive = activeInHierarchy();
  // Read before the links change, because scene() climbs through them. An object detached to no
  // parent becomes a root of this same scene.
  Scene* oldScene = scene();
  Transform*& parent = transform_.parent_;
  if (parent) {
    auto& siblings = parent->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), &transform_));
  } else if (oldScene) {
    oldScene->RemoveRoot(this);
  }
  parent = newParent;
  if (newParent) {
    newParent->children_.push_back(&transform_);
    SetSceneRecursive(newParent->gameObject().scene());
  } else {
    SetSceneRecursive(oldScene);
    if (oldScene) oldScene->AddRoot(this);
  }
  bool isActive = activeInHierarchy();
  Engine* e = Engine::Current();
  // Moving between two active parents runs no callbacks; only a change in the effective state
  // does.
  if (e && wasActive != isActive && !e->lifecycleSuspended()) {
    if (isActive) {
      e->RefreshLifecycle(*this);
    } else {
      e->DeactivateLifecycle(*this);
    }
  }
}

}  // namespace engine
