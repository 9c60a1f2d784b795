/*
 * Drives scene loads, unloads and template instantiation on a live engine and reads the outcome
 * from a shared log and from handles. SetUp registers three scenes whose builders each make one
 * root object with a recorder, and a builder runs when its scene is loaded. LoadSceneNow has its
 * scene ready on return, while the async calls are checked after a Step. Objects made inside a
 * builder wake only once it has finished, which is what the log's contents and order show.
 */
#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "recorder.h"

using namespace engine;

namespace {

struct SceneTest : ::testing::Test {
  std::vector<std::string> log;  // outlives the engine
  Engine engine;
  // Grows by the log's length at each build, so it stays zero only if nothing has woken before or
  // during that build. It is meaningful for a load made while the log is still empty.
  int wokenDuringBuild = 0;

  void SetUp() override {
    auto one = [this](const char* label) {
      // The builder runs long after SetUp returns, so label is captured by value; this stays valid
      // because the fixture owns the engine that runs it.
      return [this, label](Scene& s) {
        GameObject& o = s.CreateGameObject(label);
        o.AddComponent<enginetest::Recorder>(log, label);
        wokenDuringBuild += static_cast<int>(log.size());
      };
    };
    // Build indices follow this order, AR 0, Services 1 and Level 2, so index 2 loads Level and
    // index 7 names nothing.
    engine.scenes().SetBuildList({{"AR", one("ar")}, {"Services", one("services")}, {"Level", one("level")}});
  }
};

TEST_F(SceneTest, AdditiveLoadsHappenAtEndOfFrameAndWakeAfterTheBuild) {
  engine.scenes().LoadSceneNow("AR");
  EXPECT_EQ(wokenDuringBuild, 0);
  auto op = engine.scenes().LoadSceneAsync(2, LoadSceneMode::Additive);
  bool completed = false;
  op->OnCompleted([&] { completed = true; });
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(engine.scenes().GetSceneByName("Level"), nullptr);
  engine.Step();
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(completed);
  ASSERT_NE(engine.scenes().GetSceneByName("Level"), nullptr);
  EXPECT_EQ(engine.scenes().GetSceneByBuildIndex(2)->name(), "Level");
  // An additive load leaves the active scene as it was.
  EXPECT_EQ(engine.scenes().GetActiveScene()->name(), "AR");
  EXPECT_EQ(engine.scenes().sceneCount(), 2);
}

TEST_F(SceneTest, UnloadDestroysTheScenesObjects) {
  engine.scenes().LoadSceneNow("AR");
  engine.scenes().LoadSceneNow("Level", LoadSceneMode::Additive);
  // A handle, because the object is destroyed below and a raw pointer could not be tested after
  // that.
  Handle<GameObject> level(engine.scenes().GetSceneByName("Level")->GetRootGameObjects()[0]);
  engine.Step();
  // The step before this lets the start-up calls be written; clearing them leaves just those of
  // the unload.
  log.clear();
  engine.scenes().UnloadSceneAsync("Level");
  engine.Step();
  EXPECT_FALSE(level);
  // AR's recorder writes to the same log, so the exact match also shows that its object was left
  // alone.
  EXPECT_EQ(log, (std::vector<std::string>{"level.OnDisable", "level.OnDestroy"}));
  EXPECT_EQ(engine.scenes().sceneCount(), 1);
}

TEST_F(SceneTest, SingleLoadReplacesOpenScenesButKeepsKeepAliveObjects) {
  engine.scenes().LoadSceneNow("AR");
  engine.scenes().LoadSceneNow("Services", LoadSceneMode::Additive);
  GameObject* services = engine.scenes().GetSceneByName("Services")->GetRootGameObjects()[0];
  DontDestroyOnLoad(*services);
  Handle<GameObject> kept(services);
  Handle<GameObject> ar(engine.scenes().GetSceneByName("AR")->GetRootGameObjects()[0]);
  engine.scenes().LoadScene("Level");
  engine.Step();
  EXPECT_TRUE(kept);
  EXPECT_FALSE(ar);
  // Only Level is counted; the scene that holds the kept object is not.
  EXPECT_EQ(engine.scenes().sceneCount(), 1);
  EXPECT_EQ(engine.scenes().GetActiveScene()->name(), "Level");
  EXPECT_EQ(kept->scene(), &engine.scenes().KeepAliveScene());
}

TEST_F(SceneTest, UnknownScenesAreRefusedWithAMessage) {
  LogCapture capture;
  auto op = engine.scenes().LoadSceneAsync("Nowhere", LoadSceneMode::Additive);
  engine.Step();
  // A refused load still returns an operation, but it is not done after a step. The log line is
  // what tells of the failure.
  EXPECT_FALSE(op->isDone());
  EXPECT_TRUE(capture.ContainsSubstring("Nowhere"));
  EXPECT_EQ(engine.scenes().LoadSceneNow(7), nullptr);
}

TEST_F(SceneTest, InstantiatedTemplatesWakeWholeAfterBuilding) {
  engine.scenes().LoadSceneNow("AR");
  Template prop{"Prop", [this](GameObject& root) {
                  root.AddComponent<enginetest::Recorder>(log, "root");
                  GameObject& child = GameObject::Create("Shard", &root.transform());
                  child.AddComponent<enginetest::Recorder>(log, "child");
                  EXPECT_TRUE(log.empty());  // nothing wakes while the tree is being built
                }};
  log.clear();
  GameObject& made = Instantiate(prop, Vector3{1, 2, 3}, Quaternion::Identity());
  // The parent wakes before its child, and each object gets both of its calls before the next
  // one's begin.
  EXPECT_EQ(log, (std::vector<std::string>{"root.Awake", "root.OnEnable", "child.Awake", "child.OnEnable"}));
  EXPECT_EQ(made.name, "Prop");
  EXPECT_EQ(made.transform().position(), (Vector3{1, 2, 3}));
  EXPECT_EQ(made.transform().GetChild(0).gameObject().name, "Shard");
  engine.templates().Register(prop);
  // The builder itself expects an empty log, and the first instantiation left four entries in it.
  log.clear();
  EXPECT_NE(Instantiate("Prop", {}, Quaternion::Identity()), nullptr);
}

}  // namespace
