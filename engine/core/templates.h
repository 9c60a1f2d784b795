// Templates: named factories that build a fresh object tree, and Instantiate.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace engine {

class GameObject;
class Transform;

// Fills `root` (already named after the template) with components and children.
using TemplateBuilder = std::function<void(GameObject& root)>;

struct Template {
  std::string name;
  TemplateBuilder build;
};

class Templates {
 public:
  void Register(Template t) { byName_[t.name] = std::move(t); }
  const Template* Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, Template, std::less<>> byName_;
};

// Builds the template's tree at the given world placement, under parent when given, and wakes
// it. Inside parent's scene, else the active scene.
GameObject& Instantiate(const Template& t, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);
GameObject& Instantiate(const Template& t, Transform* parent = nullptr);
// By registered name; an unknown name logs an error and returns null.
GameObject* Instantiate(std::string_view templateName, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);

}  // namespace engine
