// The enabled components of one kind in an engine, kept up to date as they are enabled and
// disabled, so that finding them (the main camera, the buttons on screen) costs no walk over
// every object of the scene. A kind joins by overriding Component::OnEnabledChanged.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/core/component.h"

namespace engine {

// Whether `a` comes before `b` in a walk over the objects: by object slot, then by place among
// the object's components. This is the order FindObjectsOfType reports them in.
bool ComesBeforeInObjectOrder(const Component& a, const Component& b);

class ComponentRegistryBase {
 public:
  virtual ~ComponentRegistryBase() = default;
};

template <class T>
class ComponentRegistry final : public ComponentRegistryBase {
 public:
  void Join(T& component) {
    if (std::find(members_.begin(), members_.end(), &component) == members_.end())
      members_.push_back(&component);
  }
  void Leave(T& component) { std::erase(members_, &component); }

  // Enabled members on active objects, in the order they joined; some may be marked for
  // destruction at the end of this frame.
  const std::vector<T*>& members() const { return members_; }

  // Members that are not being destroyed, in object order (as FindObjectsOfType finds them).
  std::vector<T*> InObjectOrder() const {
    std::vector<T*> out;
    for (T* c : members_)
      if (!c->IsBeingDestroyed()) out.push_back(c);
    std::sort(out.begin(), out.end(),
              [](const T* a, const T* b) { return ComesBeforeInObjectOrder(*a, *b); });
    return out;
  }

 private:
  std::vector<T*> members_;
};

}  // namespace engine
