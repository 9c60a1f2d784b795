/*
 * Creates objects for a scene, handing ownership to the engine's object table, and keeps the
 * scene's ordered list of roots.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace engine {

GameObject& Scene::CreateGameObject(std::string name, Transform* parent) {
  auto owned = std::make_unique<GameObject>(std::move(name), this);
  // Taken before the move below, which leaves owned empty.
  GameObject* object = owned.get();
  object->handle_ = Engine::Current()->objects().Add(std::move(owned));
  AddRoot(object);
  if (parent) object->transform().SetParent(parent, false);
  return *object;
}

void Scene::AddRoot(GameObject* object) {
  // An object already listed keeps its place.
  if (std::find(roots_.begin(), roots_.end(), object) == roots_.end()) roots_.push_back(object);
}

void Scene::RemoveRoot(GameObject* object) {
  roots_.erase(std::remove(roots_.begin(), roots_.end(), object), roots_.end());
}

}  // namespace engine
