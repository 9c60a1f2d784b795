/*
 * Checks when objects wake, enable, start, update, switch off and die, and what handles, finders
 * and parent changes see meanwhile. Recorder components write "label.Hook" entries to a shared
 * log, which the tests compare after each change or engine step. Awake and OnEnable come as soon
 * as an object is active, Start waits for the next step, and destruction waits for the end of one.
 * Since the log fills up over a test, some tests clear it to look at a single stage.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "recorder.h"

using namespace engine;
using enginetest::Recorder;
using Log_ = std::vector<std::string>;

namespace {

// Members are built top down and destroyed bottom up: `scene` needs the engine to exist, and the
// log must still be there when the engine shuts down.
struct LifecycleTest : ::testing::Test {
  Log_ log;  // outlives the engine, whose shutdown still writes to it
  Engine engine;
  Scene& scene = engine.scenes().DefaultScene();
};

TEST_F(LifecycleTest, WakeEnableStartUpdateInOrderOnFirstFrame) {
  GameObject& a = scene.CreateGameObject("a");
  Recorder& r = a.AddComponent<Recorder>(log, "a");
  // Set only after the component was added, when Awake and OnEnable had already run. Tests that
  // leave it off see no per-frame entries.
  r.recordFrames = true;
  EXPECT_EQ(log, (Log_{"a.Awake", "a.OnEnable"}));
  engine.Step();
  // 1/60 s has not reached the first 0.02 s fixed step yet.
  EXPECT_EQ(log, (Log_{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
  log.clear();
  engine.Step();
  // Two frames make 1/30 s, past the 0.02 s mark, so the first FixedUpdate comes now, ahead of
  // Update.
  EXPECT_EQ(log, (Log_{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateStartsNextFrame) {
  GameObject& a = scene.CreateGameObject("a");
  Recorder& r = a.AddComponent<Recorder>(log, "a");
  engine.Step();
  log.clear();
  Recorder* made = nullptr;
  r.onUpdate = [&] {
    // The hook runs every frame, and this guard keeps it from making a second object in the next
    // one.
    if (made) return;
    made = &GameObject::Create("b").AddComponent<Recorder>(log, "b");
    made->recordFrames = true;
  };
  engine.Step();
  EXPECT_EQ(log, (Log_{"b.Awake", "b.OnEnable"}));  // no Update in the frame it was made
  log.clear();
  engine.Step();
  EXPECT_EQ(log, (Log_{"b.Start", "b.Update", "b.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesWhenFirstActivated) {
  GameObject& a = scene.CreateGameObject("a");
  a.SetActive(false);
  a.AddComponent<Recorder>(log, "a");
  engine.RunFrames(3);
  EXPECT_TRUE(log.empty());
  a.SetActive(true);
  EXPECT_EQ(log, (Log_{"a.Awake", "a.OnEnable"}));
  a.SetActive(false);
  a.SetActive(true);
  engine.Step();
  // Switching off and on repeats OnDisable and OnEnable but not Awake, and Start still waits for a
  // step.
  EXPECT_EQ(log, (Log_{"a.Awake", "a.OnEnable", "a.OnDisable", "a.OnEnable", "a.Start"}));
}

TEST_F(LifecycleTest, DisabledComponentWakesButNeitherEnablesNorStarts) {
  GameObject& a = scene.CreateGameObject("a");
  // With the lifecycle held back, the component can be disabled before it wakes; otherwise
  // AddComponent would run OnEnable at once. RefreshLifecycle then catches up on the object.
  engine.SuspendLifecycle();
  Recorder& r = a.AddComponent<Recorder>(log, "a");
  r.SetEnabled(false);
  engine.ResumeLifecycle();
  engine.RefreshLifecycle(a);
  engine.RunFrames(2);
  EXPECT_EQ(log, (Log_{"a.Awake"}));
  r.SetEnabled(true);
  engine.Step();
  EXPECT_EQ(log, (Log_{"a.Awake", "a.OnEnable", "a.Start"}));
}

// Tree shapes: setup walks parent first, teardown mirrors it (children first, in reverse).
struct TreeCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  // Parents must come before their children, because the test looks each parent up among the
  // objects made so far.
  std::vector<std::pair<std::string, std::string>> nodes;  // (label, parent label or "")
  Log_ activate;
  Log_ deactivate;
};

class TreeShapes : public ::testing::TestWithParam<TreeCase> {};

TEST_P(TreeShapes, ActivationOrderMirrorsOnTheWayOut) {
  Log_ log;  // outlives the engine, whose shutdown still writes to it
  Engine engine;
  Scene& scene = engine.scenes().DefaultScene();
  GameObject& root = scene.CreateGameObject("root");
  // The root is off while the tree is built, so no node wakes until the whole tree is switched on
  // in one go.
  root.SetActive(false);
  std::map<std::string, GameObject*> byLabel{{"", &root}};
  for (auto& [label, parent] : GetParam().nodes) {
    GameObject& o = scene.CreateGameObject(label, &byLabel[parent]->transform());
    o.AddComponent<Recorder>(log, label);
    byLabel[label] = &o;
  }
  root.SetActive(true);
  Log_ wakes;
  // Activation logs OnEnable as well as Awake, so only the Awake entries are kept, cut down to
  // their labels.
  for (auto& l : log)
    if (l.ends_with(".Awake")) wakes.push_back(l.substr(0, l.find('.')));
  EXPECT_EQ(wakes, GetParam().activate);
  log.clear();
  root.SetActive(false);
  Log_ disables;
  for (auto& l : log) disables.push_back(l.substr(0, l.find('.')));
  EXPECT_EQ(disables, GetParam().deactivate);
}

// In the fork, waking goes down each branch before the next sibling: a, a1, a2, b, b1. Switching
// off gives exactly the reverse.
INSTANTIATE_TEST_SUITE_P(
    Engine, TreeShapes,
    ::testing::Values(
        TreeCase{"single", {{"a", ""}}, {"a"}, {"a"}},
        TreeCase{"chain", {{"a", ""}, {"b", "a"}, {"c", "b"}}, {"a", "b", "c"}, {"c", "b", "a"}},
        TreeCase{"siblings", {{"a", ""}, {"b", ""}, {"c", ""}}, {"a", "b", "c"}, {"c", "b", "a"}},
        TreeCase{"fork",
                 {{"a", ""}, {"a1", "a"}, {"a2", "a"}, {"b", ""}, {"b1", "b"}},
                 {"a", "a1", "a2", "b", "b1"},
                 {"b1", "b", "a2", "a1", "a"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, DestroyTakesEffectAtEndOfFrameAndHandlesGoEmpty) {
  GameObject& a = scene.CreateGameObject("a");
  GameObject& child = scene.CreateGameObject("child", &a.transform());
  Recorder& r = a.AddComponent<Recorder>(log, "a");
  Handle<GameObject> ha(a), hc(child);
  Handle<Recorder> hr(r);
  engine.Step();
  log.clear();
  bool seenDuringFrame = false;
  r.onUpdate = [&] {
    Destroy(&a);
    // Inside the frame the object is marked but still alive, so its handle must still resolve.
    seenDuringFrame = static_cast<bool>(ha) && a.IsBeingDestroyed();
  };
  engine.Step();
  EXPECT_TRUE(seenDuringFrame);
  EXPECT_FALSE(ha);
  // The child was never destroyed by name; it goes with its parent.
  EXPECT_FALSE(hc);
  EXPECT_FALSE(hr);
  EXPECT_EQ(log, (Log_{"a.OnDisable", "a.OnDestroy"}));
}

TEST(ObjectHandles, ReusedSlotsNeverResolveOldHandles) {
  Engine engine;
  Scene& scene = engine.scenes().DefaultScene();
  std::vector<ObjectHandle> old;
  // DestroyNow frees the slot at once, so the next object may take it over. Each pass checks that
  // no earlier handle finds the new object.
  for (int i = 0; i < 50; ++i) {
    GameObject& o = scene.CreateGameObject("o");
    for (ObjectHandle h : old) ASSERT_EQ(engine.objects().Resolve(h), nullptr);
    old.push_back(o.handle());
    engine.DestroyNow(o);
  }
  EXPECT_EQ(ObjectHandle{}, ObjectHandle{});
  EXPECT_EQ(engine.objects().Resolve(ObjectHandle{}), nullptr);
}

TEST_F(LifecycleTest, FindersSkipInactiveObjects) {
  GameObject& cam = scene.CreateGameObject("cam");
  cam.tag = "MainCamera";
  GameObject& hidden = scene.CreateGameObject("hidden");
  hidden.tag = "MainCamera";
  hidden.SetActive(false);
  Recorder& r = hidden.AddComponent<Recorder>(log, "h");
  // Both objects carry the tag, but only the active one counts.
  EXPECT_EQ(FindWithTag("MainCamera"), &cam);
  EXPECT_EQ(FindObjectOfType<Recorder>(), nullptr);
  // Passing true lets the search include inactive objects.
  EXPECT_EQ(FindObjectOfType<Recorder>(true), &r);
  EXPECT_EQ(cam.GetComponentInChildren<Recorder>(), nullptr);
}

TEST_F(LifecycleTest, ReparentingUnderInactiveParentDisables) {
  GameObject& parent = scene.CreateGameObject("p");
  parent.SetActive(false);
  GameObject& a = scene.CreateGameObject("a");
  a.AddComponent<Recorder>(log, "a");
  a.transform().SetParent(&parent.transform());
  EXPECT_EQ(log, (Log_{"a.Awake", "a.OnEnable", "a.OnDisable"}));
  EXPECT_FALSE(a.activeInHierarchy());
  // The object's own switch stays on; only the parent's state turns it off.
  EXPECT_TRUE(a.activeSelf());
}

TEST_F(LifecycleTest, SetParentKeepsWorldPlacement) {
  GameObject& parent = scene.CreateGameObject("p");
  parent.transform().SetPosition({1, 2, 3});
  parent.transform().SetRotation(Quaternion::Euler(0, 90, 0));
  GameObject& a = scene.CreateGameObject("a");
  a.transform().SetPosition({5, 0, 0});
  // By default the local placement is recomputed so that the world position stays at (5, 0, 0),
  // though the parent is moved and turned.
  a.transform().SetParent(&parent.transform());
  Vector3 p = a.transform().position();
  EXPECT_NEAR(p.x, 5, 1e-5);
  EXPECT_NEAR(p.y, 0, 1e-5);
  EXPECT_NEAR(p.z, 0, 1e-5);
  a.transform().SetParent(&parent.transform(), false);
  // With false the world position is not held. The detached object joins the end of the list of
  // roots, after "p".
  a.transform().SetParent(nullptr, false);
  EXPECT_EQ(scene.GetRootGameObjects().back(), &a);
}

}  // namespace
