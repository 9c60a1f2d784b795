// A scene object: name, tag, active flag, transform and components. Created through a Scene, an
// Instantiate of a template, or GameObject::Create; owned by the engine's object table.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/object_handle.h"
#include "engine/core/transform.h"

namespace engine {

class Component;
class Scene;

class GameObject {
 public:
  GameObject(std::string name, Scene* scene);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  // A new root object in the active scene (or under parent, in the parent's scene).
  static GameObject& Create(std::string name, Transform* parent = nullptr);

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  // Marks an object that stays where it was put: gestures leave a static object alone.
  bool isStatic = false;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  ObjectHandle handle() const { return handle_; }
  Scene* scene() const;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);
  bool CompareTag(std::string_view t) const { return tag == t; }
  // Marked by Destroy; freed at the end of the frame.
  bool IsBeingDestroyed() const { return pendingDestroy_; }

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    Attach(std::move(owned));
    return ref;
  }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsDetached(*c)) return t;
    return nullptr;
  }
  // The first component of type T that `pred` accepts, in component order, or null: what a loop
  // over GetComponents<T>() finds, without making the list.
  template <class T, class Pred>
  T* GetComponentWhere(Pred&& pred) const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsDetached(*c) && pred(*t)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsDetached(*c)) out.push_back(t);
    return out;
  }
  // Depth first, this object first. Inactive objects are skipped unless includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.children())
      if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
      if (T* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  bool Holds(const Component* c) const;

 private:
  friend class Engine;
  friend class Scene;
  friend class Transform;
  friend class SceneManager;

  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (Transform* child : transform_.children())
      child->gameObject().CollectInChildren(out, includeInactive);
  }
  static bool IsDetached(const Component& c);
  void Attach(std::unique_ptr<Component> component);
  void Reparent(Transform* newParent);  // hierarchy, scene and activation bookkeeping
  void SetSceneRecursive(Scene* scene);

  Transform transform_{*this};
  std::vector<std::unique_ptr<Component>> components_;
  ObjectHandle handle_;
  Scene* scene_ = nullptr;  // set on roots; children report their root's scene
  bool activeSelf_ = true;
  bool pendingDestroy_ = false;
};

// A reference to a GameObject or a component that reads as null once the object is destroyed.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target);  // NOLINT: converting from a live pointer is the common case
  Handle(T& target) : Handle(&target) {}

  T* get() const;
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  ObjectHandle object() const { return object_; }
  bool operator==(const Handle& o) const { return object_ == o.object_ && target_ == o.target_; }

 private:
  ObjectHandle object_;
  T* target_ = nullptr;
};

GameObject* ResolveObject(ObjectHandle handle);  // nullptr when gone or no engine is running

template <class T>
Handle<T>::Handle(T* target) : target_(target) {
  if (!target) return;
  if constexpr (std::is_same_v<T, GameObject>) {
    object_ = target->handle();
  } else {
    object_ = target->gameObject().handle();
  }
}

template <class T>
T* Handle<T>::get() const {
  if (!target_) return nullptr;
  GameObject* owner = ResolveObject(object_);
  if (!owner) return nullptr;
  if constexpr (!std::is_same_v<T, GameObject>) {
    if (!owner->Holds(target_)) return nullptr;  // the component alone was destroyed
  }
  return target_;
}

}  // namespace engine
