/*
 * Builds object trees from templates while lifecycle handling is suspended, so the builder can
 * fill the tree before the root's lifecycle is refreshed. The other two overloads work out a
 * placement or look up a name, then call the first.
 */
#include "engine/core/templates.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

GameObject& Instantiate(const Template& t, Vector3 position, Quaternion rotation, Transform* parent) {
  Engine& e = *Engine::Current();
  e.SuspendLifecycle();
  GameObject& root = GameObject::Create(t.name, parent);
  root.transform().SetPositionAndRotation(position, rotation);
  ObjectHandle handle = root.handle();
  try {
    // An exception derived from std::exception is logged and stops here, so ResumeLifecycle below
    // still runs and balances the suspend; what was built so far stays.
    if (t.build) t.build(root);
  } catch (const std::exception& ex) {
    Log::Error("Template " + t.name + " failed to build: " + ex.what());
  }
  e.ResumeLifecycle();
  // Looked up again by handle, so a root that no longer resolves after its builder ran is not
  // refreshed.
  if (GameObject* alive = e.objects().Resolve(handle)) e.RefreshLifecycle(*alive);
  return root;
}

GameObject& Instantiate(const Template& t, Transform* parent) {
  Vector3 p = parent ? parent->position() : Vector3::Zero();
  Quaternion r = parent ? parent->rotation() : Quaternion::Identity();
  return Instantiate(t, p, r, parent);
}

GameObject* Instantiate(std::string_view templateName, Vector3 position, Quaternion rotation,
                        Transform* parent) {
  const Template* t = Engine::Current()->templates().Find(templateName);
  if (!t) {
    Log::Error("No template named " + std::string(templateName));
    return nullptr;
  }
  return &Instantiate(*t, position, rotation, parent);
}

}  // namespace engine
