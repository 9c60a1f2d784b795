// A scene: a named set of root objects. Objects are owned by the engine's object table; a scene
// lists its roots in order, and an object belongs to the scene of its root.
#pragma once

#include <string>
#include <vector>

namespace engine {

class GameObject;
class Transform;

class Scene {
 public:
  Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }  // -1 for scenes outside the build list
  bool isLoaded() const { return loaded_; }

  // A new object in this scene, under parent when given. While the scene is being built its
  // objects wake only once the whole scene is in.
  GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);
  const std::vector<GameObject*>& GetRootGameObjects() const { return roots_; }

 private:
  friend class SceneManager;
  friend class GameObject;
  friend class Engine;
  void AddRoot(GameObject* object);
  void RemoveRoot(GameObject* object);

  std::string name_;
  int buildIndex_;
  bool loaded_ = false;
  bool unloading_ = false;
  std::vector<GameObject*> roots_;
};

}  // namespace engine
