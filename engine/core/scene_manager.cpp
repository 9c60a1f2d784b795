/*
 * Carries out scene loads and unloads, either at once or from a queue that ProcessPending works
 * through in order. Both kinds of load end in DoLoad, which runs the scene's builder with the
 * object lifecycle suspended and refreshes the roots afterwards. DoUnload destroys a scene's roots
 * before the scene itself and picks a new active scene if needed. The keep-alive scene is held
 * apart from scenes_, so single loads and lookups by name or index pass it by.
 */
#include "engine/core/scene_manager.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

void AsyncOperation::OnCompleted(std::function<void()> callback) {
  if (done_) {
    callback();
  } else {
    callbacks_.push_back(std::move(callback));
  }
}

void AsyncOperation::Complete() {
  done_ = true;
  // Moved out first, and done_ is already set: a callback that registers another one has it run at
  // once, without changing the list being walked.
  auto callbacks = std::move(callbacks_);
  callbacks_.clear();
  for (auto& cb : callbacks) cb();
}

SceneManager::SceneManager() : keepAlive_(std::make_unique<Scene>("DontDestroyOnLoad", -1)) {
  keepAlive_->loaded_ = true;
}

SceneManager::~SceneManager() = default;

void SceneManager::SetBuildList(std::vector<SceneEntry> scenes) {
  buildList_ = std::move(scenes);
}

// With duplicate names the first entry wins; -1 means not found.
int SceneManager::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i].name == name) return static_cast<int>(i);
  return -1;
}

Scene* SceneManager::LoadSceneNow(std::string_view name, LoadSceneMode mode) {
  int index = IndexOf(name);
  if (index < 0) {
    Log::Error("Scene '" + std::string(name) + "' couldn't be loaded because it is not in the build list");
    return nullptr;
  }
  return DoLoad(index, mode);
}

Scene* SceneManager::LoadSceneNow(int buildIndex, LoadSceneMode mode) {
  if (buildIndex < 0 || buildIndex >= sceneCountInBuildSettings()) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) +
               " couldn't be loaded because it is not in the build list");
    return nullptr;
  }
  return DoLoad(buildIndex, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  auto op = std::make_shared<AsyncOperation>();
  int index = IndexOf(name);
  if (index < 0) {
    Log::Error("Scene '" + std::string(name) + "' couldn't be loaded because it is not in the build list");
    return op;
  }
  pending_.push_back({false, index, std::string(name), mode, op});
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
  auto op = std::make_shared<AsyncOperation>();
  if (buildIndex < 0 || buildIndex >= sceneCountInBuildSettings()) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) +
               " couldn't be loaded because it is not in the build list");
    return op;
  }
  pending_.push_back({false, buildIndex, buildList_[buildIndex].name, mode, op});
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
  auto op = std::make_shared<AsyncOperation>();
  if (!GetSceneByName(name)) {
    Log::Error("Scene '" + std::string(name) + "' can't be unloaded because it is not loaded");
    return op;
  }
  // Queued by name, not by pointer, since work ahead of it in the queue may already have removed
  // the scene.
  pending_.push_back({true, -1, std::string(name), LoadSceneMode::Additive, op});
  return op;
}

Scene* SceneManager::DoLoad(int buildIndex, LoadSceneMode mode) {
  Engine& engine = *Engine::Current();
  if (mode == LoadSceneMode::Single) {
    // Walks a copy, because DoUnload erases from scenes_.
    std::vector<Scene*> open;
    for (auto& s : scenes_) open.push_back(s.get());
    for (Scene* s : open) DoUnload(s);
  }
  scenes_.push_back(std::make_unique<Scene>(buildList_[buildIndex].name, buildIndex));
  Scene* scene = scenes_.back().get();
  // An additive load takes over only when no scene is active or the active one has index -1, such
  // as the default scene; an active scene with index 2 stays active.
  if (mode == LoadSceneMode::Single || !active_ || active_->buildIndex() < 0) active_ = scene;

  engine.SuspendLifecycle();
  try {
    buildList_[buildIndex].build(*scene);
  } catch (const std::exception& e) {
    Log::Error("Scene '" + scene->name() + "' builder failed: " + e.what());
  }
  engine.ResumeLifecycle();
  // Set before the refresh, so code that runs during it can find this scene by name.
  scene->loaded_ = true;
  std::vector<GameObject*> roots = scene->GetRootGameObjects();
  // Handles, because refreshing one root may destroy another; those that no longer resolve are
  // skipped.
  std::vector<ObjectHandle> handles;
  for (GameObject* r : roots) handles.push_back(r->handle());
  for (ObjectHandle h : handles)
    if (GameObject* r = engine.objects().Resolve(h)) engine.RefreshLifecycle(*r);
  return scene;
}

// The scene must be one of scenes_. It stays listed and loaded while its roots are destroyed, so
// lookups still find it during that time.
void SceneManager::DoUnload(Scene* scene) {
  Engine& engine = *Engine::Current();
  scene->unloading_ = true;
  std::vector<ObjectHandle> handles;
  for (GameObject* r : scene->GetRootGameObjects()) handles.push_back(r->handle());
  for (ObjectHandle h : handles)
    if (GameObject* r = engine.objects().Resolve(h)) engine.DestroyNow(*r);
  scene->loaded_ = false;
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == scene; });
  // Keeps the scene alive until the function returns, after active_ has been moved off it.
  std::unique_ptr<Scene> owned = std::move(*it);
  scenes_.erase(it);
  if (active_ == scene) active_ = scenes_.empty() ? nullptr : scenes_.front().get();
}

// A scene whose builder is still running is not found; among equal names the one loaded first is
// returned.
Scene* SceneManager::GetSceneByName(std::string_view name) const {
  for (auto& s : scenes_)
    if (s->name() == name && s->isLoaded()) return s.get();
  return nullptr;
}

Scene* SceneManager::GetSceneByBuildIndex(int buildIndex) const {
  for (auto& s : scenes_)
    if (s->buildIndex() == buildIndex && s->isLoaded()) return s.get();
  return nullptr;
}

void SceneManager::SetActiveScene(Scene* scene) {
  if (scene && scene->isLoaded()) active_ = scene;
}

std::vector<Scene*> SceneManager::LoadedScenes() const {
  std::vector<Scene*> out;
  for (auto& s : scenes_)
    if (s->isLoaded()) out.push_back(s.get());
  out.push_back(keepAlive_.get());
  return out;
}

int SceneManager::sceneCount() const {
  return static_cast<int>(
      std::count_if(scenes_.begin(), scenes_.end(), [](auto& s) { return s->isLoaded(); }));
}

// The whole tree moves, from the topmost parent down; an object already kept alive is left as it
// is.
void SceneManager::DontDestroyOnLoad(GameObject& object) {
  Transform* root = object.transform().root();
  GameObject& r = root->gameObject();
  Scene* from = r.scene();
  if (from == keepAlive_.get()) return;
  if (from) from->RemoveRoot(&r);
  r.SetSceneRecursive(keepAlive_.get());
  keepAlive_->AddRoot(&r);
}

Scene& SceneManager::DefaultScene() {
  // The negative index tells this scene from one in the build list that is also named "Default".
  for (auto& s : scenes_)
    if (s->name() == "Default" && s->buildIndex() < 0) return *s;
  scenes_.push_back(std::make_unique<Scene>("Default", -1));
  Scene* s = scenes_.back().get();
  s->loaded_ = true;
  if (!active_) active_ = s;
  return *s;
}

void SceneManager::ProcessPending() {
  std::vector<Pending> work;
  // Requests made by builders or callbacks during this pass land in the emptied pending_ and wait
  // for the next call.
  work.swap(pending_);
  for (Pending& p : work) {
    if (p.unload) {
      // If the scene has gone in the meantime there is nothing to unload, and the operation still
      // completes.
      if (Scene* s = GetSceneByName(p.name)) DoUnload(s);
    } else {
      DoLoad(p.buildIndex, p.mode);
    }
    p.op->Complete();
  }
}

void SceneManager::UnloadAll() {
  // Dropped requests never complete, so their callbacks do not run.
  pending_.clear();
  while (!scenes_.empty()) DoUnload(scenes_.back().get());
  Engine& engine = *Engine::Current();
  std::vector<ObjectHandle> handles;
  for (GameObject* r : keepAlive_->GetRootGameObjects()) handles.push_back(r->handle());
  for (ObjectHandle h : handles)
    if (GameObject* r = engine.objects().Resolve(h)) engine.DestroyNow(*r);
  active_ = nullptr;
}

}  // namespace engine
