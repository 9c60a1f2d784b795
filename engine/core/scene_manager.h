// Scenes by name and build index: the build list of scene builders, additive and single loads,
// unloads, the active scene and objects kept alive across loads. Loads and unloads asked for
// during a frame are carried out in frame step 10 of that frame.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class Scene;

enum class LoadSceneMode { Single, Additive };

// Builds a scene's objects; the objects wake when the builder returns.
using SceneBuilder = std::function<void(Scene&)>;

struct SceneEntry {
  std::string name;
  SceneBuilder build;
};

// Progress of a load or unload; completion callbacks run in frame step 10 once it is done.
class AsyncOperation {
 public:
  bool isDone() const { return done_; }
  float progress() const { return done_ ? 1.0f : 0.0f; }
  void OnCompleted(std::function<void()> callback);

 private:
  friend class SceneManager;
  void Complete();
  bool done_ = false;
  std::vector<std::function<void()>> callbacks_;
};

class SceneManager {
 public:
  SceneManager();
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  void SetBuildList(std::vector<SceneEntry> scenes);
  int sceneCountInBuildSettings() const { return static_cast<int>(buildList_.size()); }

  // Loads now; for start-up and tests. Returns null for an unknown scene.
  Scene* LoadSceneNow(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  Scene* LoadSceneNow(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  // Loads in frame step 10. An unknown scene logs an error and returns an operation that never ends.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                 LoadSceneMode mode = LoadSceneMode::Single);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single) {
    LoadSceneAsync(name, mode);
  }
  void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single) {
    LoadSceneAsync(buildIndex, mode);
  }
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);

  Scene* GetSceneByName(std::string_view name) const;  // loaded scenes only
  Scene* GetSceneByBuildIndex(int buildIndex) const;
  Scene* GetActiveScene() const { return active_; }
  void SetActiveScene(Scene* scene);
  std::vector<Scene*> LoadedScenes() const;  // in load order, the keep-alive scene last
  int sceneCount() const;

  // Moves a root object (or the root of the object) to the scene that is never unloaded.
  void DontDestroyOnLoad(GameObject& object);
  Scene& KeepAliveScene() { return *keepAlive_; }

  // A scene for objects made outside any load, such as by tests; created on first use.
  Scene& DefaultScene();

  void ProcessPending();  // frame step 10
  void UnloadAll();       // engine shutdown

 private:
  struct Pending {
    bool unload = false;
    int buildIndex = -1;
    std::string name;
    LoadSceneMode mode = LoadSceneMode::Single;
    std::shared_ptr<AsyncOperation> op;
  };
  int IndexOf(std::string_view name) const;
  Scene* DoLoad(int buildIndex, LoadSceneMode mode);
  void DoUnload(Scene* scene);

  std::vector<SceneEntry> buildList_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::unique_ptr<Scene> keepAlive_;
  Scene* active_ = nullptr;
  std::vector<Pending> pending_;
};

}  // namespace engine
